#pragma once

#include <QUuid>
#include <optional>

// The floating all-entries panel. One process-wide instance. Main thread.
class AllPanelController
{
public:
    static AllPanelController &shared();

    // Opens the panel at the mouse pointer, limited to the group when one is given.
    void show(std::optional<QUuid> groupID);

private:
    AllPanelController() = default;
};
