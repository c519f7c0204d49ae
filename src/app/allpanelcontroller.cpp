#include "app/allpanelcontroller.h"

AllPanelController &AllPanelController::shared()
{
    static AllPanelController *instance = new AllPanelController;
    return *instance;
}

void AllPanelController::show(std::optional<QUuid>) {}
