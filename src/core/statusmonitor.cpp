#include "core/statusmonitor.h"

StatusMonitor &StatusMonitor::shared()
{
    static StatusMonitor *instance = new StatusMonitor;
    return *instance;
}

void StatusMonitor::start() {}
