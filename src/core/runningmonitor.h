#pragma once

#include "core/launchitem.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <QUuid>
#include <chrono>

// Keeps the running mark of the application entries in the widget feed current: at each launch
// or quit of any application it compares the entries' running state with the last recorded
// one, and on a change rewrites the feed once the launches and quits have settled. Main thread.
class RunningMonitor : public QObject
{
    Q_OBJECT
public:
    // How long the monitor waits after the last change before it rewrites the feed.
    static constexpr std::chrono::milliseconds defaultSettleTime{2000};

    // The application's monitor, made on first use and never destroyed.
    static RunningMonitor &shared();

    // A monitor that rewrites the feed `settleTime` after the last change (tests shorten it).
    explicit RunningMonitor(std::chrono::milliseconds settleTime = defaultSettleTime,
                            QObject *parent = nullptr);

    // Records the current state and starts observing launches and quits. Once per monitor.
    void start();

    // Whether the entry's application runs now: by the bundle identifier of the application at
    // its path, else by the path (of a program, or of a script that its interpreter runs). A
    // process that was started from a desktop entry without saying for sure which one counts
    // for an entry whose Exec line names its program, with arguments it has. False for entries
    // that are not applications and for an empty path. Each path is looked at on the disk once
    // per process.
    static bool isRunning(const LaunchItem &item);

private:
    void appsChanged();
    // The running flag of every application entry of the store, by entry id.
    QHash<QUuid, bool> currentState() const;
    void settle();

    QHash<QUuid, bool> m_lastState;
    // The waiting rewrite, started by the last change.
    QTimer m_pending;
    // The state that the waiting rewrite was started for.
    QHash<QUuid, bool> m_pendingState;
};
