#pragma once

#include "core/launchitem.h"

#include <QList>
#include <QObject>

// Watches the git state of the entries' folders.
class GitMonitor : public QObject
{
    Q_OBJECT
public:
    static GitMonitor &shared();

    // Starts watching (at application start).
    void start();

    // Re-aims the watchers at the entries' folders and schedules a status refresh.
    void refresh(const QList<LaunchItem> &items);

private:
    GitMonitor() = default;
};
