#pragma once

#include <QObject>

// Watches which entry applications are running.
class RunningMonitor : public QObject
{
    Q_OBJECT
public:
    static RunningMonitor &shared();

    // Starts watching (at application start).
    void start();

private:
    RunningMonitor() = default;
};
