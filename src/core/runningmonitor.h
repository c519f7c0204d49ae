#pragma once

#include "core/launchitem.h"

#include <QObject>

// Watches which entry applications are running.
class RunningMonitor : public QObject
{
    Q_OBJECT
public:
    static RunningMonitor &shared();

    // Starts watching (at application start).
    void start();

    // Whether the entry's application runs now; false for entries that are not applications.
    static bool isRunning(const LaunchItem &item);

private:
    RunningMonitor() = default;
};
