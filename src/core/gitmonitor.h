#pragma once

#include "core/gitinfo.h"
#include "core/gitstatus.h"
#include "core/launchitem.h"
#include "platform/directorywatch.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>
#include <chrono>
#include <map>
#include <memory>
#include <optional>

class Store;

// Keeps the git state of the entries' repositories current: watches the git directory of every
// repository an entry's folder lies in, reads every repository's status in one background batch
// at start, every minute, shortly after each save and shortly after changes in a watched git
// directory, and tells the store when a status or a branch has changed. Main thread only.
class GitMonitor : public QObject
{
    Q_OBJECT
public:
    // The waits of the schedule.
    struct Schedule
    {
        std::chrono::milliseconds period{60000};    // between two timed refreshes
        std::chrono::milliseconds afterSave{1000};  // from a save to its status refresh
        std::chrono::milliseconds afterEvent{2000}; // from the last git-directory event

        // The real schedule, unless the variable ZANDRIT_TEST_GIT_SCHEDULE holds
        // "<period>,<afterSave>,<afterEvent>" in milliseconds (a hook for the tests of the
        // whole program); a malformed value or a period of 0 is ignored.
        static Schedule fromEnvironment();
    };

    // The single instance, made on first use with the schedule fromEnvironment().
    static GitMonitor &shared();

    // Once, at start-up: one status refresh at once, then one every period.
    void start();

    // After each save of `store`, with its entries: re-aims the watchers at once, records every
    // entry's branch without notification, and refreshes the statuses afterSave later. `store`
    // is the one read and told of changes from then on.
    void refresh(const QList<LaunchItem> &items, Store &store);

    // The last status of each repository, keyed by its git directory as GitInfo::gitDir gives
    // it; a repository whose status could not be read has no key. Replaced only as a whole.
    const QHash<QString, GitStatus> &statuses() const { return m_statuses; }

    // Whether a status refresh waits, or its batch reads, now: then statuses() is about to be
    // replaced.
    bool refreshing() const { return m_statusWait.isActive() || m_batchRunning; }

    // The git directories watched now, sorted.
    QStringList watchedDirectories() const;

    // Replaces the waits; a running timer takes the new period at once. For tests.
    void setSchedule(const Schedule &schedule);
    const Schedule &schedule() const { return m_schedule; }

    // The git summary of `status`: "●" and the changes, "↑" and the commits ahead, "↓" and the
    // commits behind, each only when above 0, joined by one blank; empty without a status.
    static QString summary(const std::optional<GitStatus> &status);

    // A repository's git directory and the folder git runs in for it.
    struct Repository
    {
        QString gitDir;
        QString folder;
    };

    // The repositories that the folders of `items` lie in, each once, in the order of the
    // entries, with the folder of the first entry in it. Looks for git directories only: reads
    // no HEAD and starts no process.
    static QList<Repository> repositories(const QList<LaunchItem> &items);

    // The repositories of `items` as repositories() gives them, and each entry's branch as
    // LaunchItem::branch() gives it, with every folder and every git directory read once: one
    // scan serves the widget feed, the menu and the git refresh of a change.
    struct Scan
    {
        QList<Repository> repositories;
        QHash<QUuid, std::optional<QString>> branches;
        // Per entry, in the order of the entries: the git directory of its folder and its
        // branch.
        QList<std::optional<QString>> entryGitDirs;
        QList<std::optional<QString>> entryBranches;
        // Per entry: whether its folder (a file entry's path) is an existing directory (a link
        // to one counts), as found while looking for its repository; nothing when the entry has
        // no folder or its folder was looked at in another form (with "~" expanded, made
        // absolute, "." or ".." or doubled slashes removed).
        QList<std::optional<bool>> entryIsDirectory;

        // What LaunchItem::gitState() gives for the entry at `index`, with the git monitor's
        // counts of now.
        LaunchItem::GitState state(qsizetype index) const;
    };
    static Scan scan(const QList<LaunchItem> &items);

    // refresh() with the scan of the entries made already.
    void refresh(Scan found, Store &store);

    // One batch: the status of each repository, one git run after another, keyed by its git
    // directory; a repository whose status could not be read has no key. Blocks until the last
    // git has ended: background work only.
    static QHash<QString, GitStatus> readStatuses(const QList<Repository> &repositories);

Q_SIGNALS:
    // The wait of a status refresh has ended: its batch starts now, or right after the one that
    // runs.
    void refreshDue();
    // A batch has read every status and published what changed (perhaps nothing).
    void statusesRead();

private:
    explicit GitMonitor(const Schedule &schedule);

    Store &store() const;
    // The finder that keeps what the scans found from one to the next, on the main thread;
    // nothing on any other thread (a scan there looks at every folder).
    static GitInfo::GitDirFinder *keptFinder();
    void refreshStatuses(const QList<Repository> &repositories, std::chrono::milliseconds wait);
    void startBatch();
    void publish(const QHash<QString, GitStatus> &result);
    void gitChanged();
    void afterEvents();

    Schedule m_schedule;
    // One watch per git directory, keyed like `m_statuses`.
    std::map<QString, std::unique_ptr<DirectoryWatch>> m_sources;
    QHash<QUuid, std::optional<QString>> m_lastBranches;
    // The wait after the last git-directory event.
    QTimer m_pending;
    // The wait of the newest status refresh and its repositories: a refresh that comes while an
    // earlier one still waits replaces it.
    QTimer m_statusWait;
    QList<Repository> m_waitingRepositories;
    // Whether a batch runs now, and whether a refresh came due meanwhile: then one more batch
    // follows as soon as it has published.
    bool m_batchRunning = false;
    bool m_batchWanted = false;
    QTimer m_statusTimer;
    QHash<QString, GitStatus> m_statuses;
    QPointer<Store> m_store;
    // The repositories of `m_store`'s entries as its last save or the last git-directory event
    // found them.
    std::optional<QList<Repository>> m_storeRepositories;
    QThreadPool m_batches;
    std::unique_ptr<GitInfo::GitDirFinder> m_finder;
};
