#include "core/runningmonitor.h"

RunningMonitor &RunningMonitor::shared()
{
    static RunningMonitor *instance = new RunningMonitor;
    return *instance;
}

void RunningMonitor::start() {}

bool RunningMonitor::isRunning(const LaunchItem &)
{
    return false;
}
