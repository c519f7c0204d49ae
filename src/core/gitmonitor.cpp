/*
 * Keeps one DirectoryWatch per git directory found among the store's entries and reads their
 * statuses in background batches. A save calls refresh(), which re-aims the watches, records each
 * entry's branch and schedules a status refresh afterSave later. A watch event restarts m_pending,
 * and afterEvents() then rescans, refreshes at once and tells the store if a branch moved. Every
 * refresh passes through refreshStatuses(): m_statusWait fires, startBatch() runs readStatuses()
 * on the one-thread pool, and publish() replaces m_statuses on the main thread. Scans on the main
 * thread share one watched GitDirFinder, while scans on other threads each make a one-pass finder.
 */
#include "core/gitmonitor.h"

#include "core/gitinfo.h"
#include "core/store.h"
#include "platform/directorywatch.h"
#include "shared/widgetdata.h"

#include <QCoreApplication>
#include <QSet>
#include <QThread>
#include <QtConcurrentRun>

using namespace std::chrono_literals;
using std::chrono::milliseconds;

GitMonitor::Schedule GitMonitor::Schedule::fromEnvironment()
{
    Schedule schedule;
    // Empty fields are kept, so "60000,,2000" still has three parts; the empty one fails toInt()
    // and the whole value is ignored.
    const QStringList parts = qEnvironmentVariable("ZANDRIT_TEST_GIT_SCHEDULE")
                                  .split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (parts.size() != 3)
        return schedule;
    // Any bad field returns the default schedule, never a mix: "500,0,0" gives a 500 ms period and
    // no waits after saves or events.
    milliseconds values[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int value = parts.at(i).toInt(&ok);
        // A period of 0 would start one batch after the other without pause.
        if (!ok || value < 0 || (i == 0 && value == 0))
            return schedule;
        values[i] = milliseconds(value);
    }
    return {values[0], values[1], values[2]};
}

GitMonitor &GitMonitor::shared()
{
    // Made on the first call and never deleted, so it lives as long as the process.
    static GitMonitor *instance = new GitMonitor(Schedule::fromEnvironment());
    return *instance;
}

GitMonitor::GitMonitor(const Schedule &schedule)
    : m_schedule(schedule)
{
    m_pending.setSingleShot(true);
    connect(&m_pending, &QTimer::timeout, this, &GitMonitor::afterEvents);
    m_statusWait.setSingleShot(true);
    connect(&m_statusWait, &QTimer::timeout, this, [this] {
        Q_EMIT refreshDue();
        startBatch();
    });
    // Each timed refresh scans the store's entries anew, because entries may have changed since
    // the last save.
    connect(&m_statusTimer, &QTimer::timeout, this,
            [this] { refreshStatuses(repositories(store().items()), 0ms); });
    // With one thread, batches cannot overlap even apart from the m_batchRunning guard.
    m_batches.setMaxThreadCount(1);
    m_batches.setThreadPriority(QThread::LowPriority);
}

void GitMonitor::setSchedule(const Schedule &schedule)
{
    m_schedule = schedule;
    // The timer is restarted only if it is active, so a test's schedule does not start timed
    // refreshes before start().
    if (m_statusTimer.isActive())
        m_statusTimer.start(m_schedule.period);
}

Store &GitMonitor::store() const
{
    // Before the first refresh() sets a store, or after that store is destroyed (the QPointer
    // turns null), the shared store is used.
    return m_store ? *m_store : Store::shared();
}

void GitMonitor::start()
{
    // The store's last save found its repositories a moment ago.
    refreshStatuses(m_store && m_storeRepositories ? *m_storeRepositories
                                                   : repositories(store().items()),
                    0ms);
    m_statusTimer.start(m_schedule.period);
}

void GitMonitor::refresh(const QList<LaunchItem> &items, Store &store)
{
    refresh(scan(items), store);
}

void GitMonitor::refresh(Scan found, Store &store)
{
    // Held as a QPointer, so a destroyed store falls back to Store::shared().
    m_store = &store;
    QSet<QString> wanted;
    for (const Repository &repository : std::as_const(found.repositories))
        wanted.insert(repository.gitDir);
    // Drops the watches of git directories that no entry lies in any more; erase() returns the
    // next position.
    for (auto it = m_sources.begin(); it != m_sources.end();) {
        if (wanted.contains(it->first))
            ++it;
        else
            it = m_sources.erase(it);
    }
    for (const QString &dir : std::as_const(wanted)) {
        const auto existing = m_sources.find(dir);
        if (existing != m_sources.end()) {
            // A git directory deleted or moved away and made anew is watched anew.
            if (existing->second->isActive())
                continue;
            m_sources.erase(existing);
        }
        // One that cannot be watched now is tried again at the next save.
        if (auto watch = DirectoryWatch::create(dir, [this] { gitChanged(); }))
            m_sources.emplace(dir, std::move(watch));
    }

    // Recorded without notifying the store; afterEvents() compares later scans with this.
    m_lastBranches = std::move(found.branches);
    m_storeRepositories = found.repositories;
    refreshStatuses(found.repositories, m_schedule.afterSave);
}

QStringList GitMonitor::watchedDirectories() const
{
    QStringList dirs;
    for (const auto &[dir, watch] : m_sources)
        dirs.append(dir);
    return dirs;
}

void GitMonitor::refreshStatuses(const QList<Repository> &repositories, milliseconds wait)
{
    // Replaces a refresh that still waits; one whose batch runs is not thrown away.
    m_waitingRepositories = repositories;
    // Restarting the single-shot timer pushes the wait back: two saves 500 ms apart with afterSave
    // 1000 give one batch, 1000 ms after the second save.
    m_statusWait.start(wait);
}

void GitMonitor::startBatch()
{
    // One batch at a time: a refresh that comes due while one runs is read right after it, with
    // the repositories of the newest refresh, however many came meanwhile.
    if (m_batchRunning) {
        m_batchWanted = true;
        return;
    }
    m_batchRunning = true;
    // The waiting list is emptied and copied into the task, so the worker thread reads no member
    // of the monitor.
    const QList<Repository> repositories = std::exchange(m_waitingRepositories, {});
    // Because the continuation is given `this` as its context, publish() runs on the monitor's
    // thread, not on the pool's.
    QtConcurrent::run(&m_batches, [repositories] {
        return readStatuses(repositories);
    }).then(this, [this](const QHash<QString, GitStatus> &result) { publish(result); });
}

void GitMonitor::publish(const QHash<QString, GitStatus> &result)
{
    m_batchRunning = false;
    // The store is told only when a count, a key or the set of repositories differs; an equal
    // result still emits statusesRead.
    if (result != m_statuses) {
        m_statuses = result;
        store().branchesDidChange();
    }
    // The wanted batch starts before statusesRead is emitted, so a listener then sees refreshing()
    // still true.
    if (std::exchange(m_batchWanted, false))
        startBatch();
    Q_EMIT statusesRead();
}

void GitMonitor::gitChanged()
{
    // Restarting debounces events: a burst of writes into .git gives one afterEvents(), afterEvent
    // after the last write.
    m_pending.start(m_schedule.afterEvent);
}

void GitMonitor::afterEvents()
{
    // A change in a git directory may move HEAD, so branches are read again; statuses are
    // refreshed at once because the event wait has already passed.
    Scan found = scan(store().items());
    m_storeRepositories = found.repositories;
    refreshStatuses(found.repositories, 0ms);
    if (found.branches == m_lastBranches)
        return;
    m_lastBranches = std::move(found.branches);
    store().branchesDidChange();
}

namespace {

// Whether a scan reads each repository's HEAD.
enum class Heads { Read, Skipped };

// The repositories of `items` and, when `heads` is Read, each entry's branch, with the folders
// looked up through `finder`, which answers each folder once per pass.
GitMonitor::Scan scanEntries(const QList<LaunchItem> &items, Heads heads,
                             GitInfo::GitDirFinder &finder)
{
    GitMonitor::Scan found;
    // newPass() and endPass() bracket every scan, so a kept finder takes in the changes and the
    // folders opened for the scan are closed again.
    finder.newPass();
    // Each git directory's HEAD is read once per scan however many entries share it; the first
    // entry met gives the repository its folder.
    QHash<QString, std::optional<QString>> branchOfDir;
    if (heads == Heads::Read) {
        found.branches.reserve(items.size());
        found.entryGitDirs.reserve(items.size());
        found.entryBranches.reserve(items.size());
        found.entryIsDirectory.reserve(items.size());
    }
    for (const LaunchItem &item : items) {
        const QString folder = GitInfo::folder(item);
        std::optional<QString> gitDir;
        std::optional<QString> branch;
        std::optional<bool> isDirectory;
        if (!folder.isEmpty()) {
            const GitInfo::GitDirFinder::Found look = finder.find(folder);
            // Only a folder looked at as it stands tells what is at the entry's own path.
            if (look.path == folder)
                isDirectory = look.isDirectory;
            if (look.gitDir) {
                const QString &dir = *look.gitDir;
                auto known = branchOfDir.constFind(dir);
                if (known == branchOfDir.constEnd()) {
                    known = branchOfDir.insert(
                        dir, heads == Heads::Read ? GitInfo::branchAt(dir) : std::nullopt);
                    found.repositories.append({dir, folder});
                }
                gitDir = look.gitDir;
                branch = *known;
            }
        }
        // The per-entry lists are filled only when heads are read, so a repositories() scan leaves
        // them empty.
        if (heads == Heads::Read) {
            found.branches.insert(item.id, branch);
            found.entryGitDirs.append(std::move(gitDir));
            found.entryBranches.append(std::move(branch));
            found.entryIsDirectory.append(isDirectory);
        }
    }
    finder.endPass();
    return found;
}

} // namespace

GitInfo::GitDirFinder *GitMonitor::keptFinder()
{
    // Only the main thread's scans share what they found.
    const QCoreApplication *app = QCoreApplication::instance();
    // Off the main thread, or with no application object, callers make their own one-pass finder,
    // so the kept finder is used by one thread only.
    if (!app || QThread::currentThread() != app->thread())
        return nullptr;
    GitMonitor &monitor = shared();
    // Made on the first main-thread scan and kept in the shared monitor, so its answers and
    // watches carry from one scan to the next.
    if (!monitor.m_finder) {
        monitor.m_finder = std::make_unique<GitInfo::GitDirFinder>(
            GitInfo::GitDirFinder::Keeping::Watched);
    }
    return monitor.m_finder.get();
}

QList<GitMonitor::Repository> GitMonitor::repositories(const QList<LaunchItem> &items)
{
    if (GitInfo::GitDirFinder *finder = keptFinder())
        return scanEntries(items, Heads::Skipped, *finder).repositories;
    GitInfo::GitDirFinder finder;
    return scanEntries(items, Heads::Skipped, finder).repositories;
}

GitMonitor::Scan GitMonitor::scan(const QList<LaunchItem> &items)
{
    if (GitInfo::GitDirFinder *finder = keptFinder())
        return scanEntries(items, Heads::Read, *finder);
    GitInfo::GitDirFinder finder;
    return scanEntries(items, Heads::Read, finder);
}

QHash<QString, GitStatus> GitMonitor::readStatuses(const QList<Repository> &repositories)
{
    QHash<QString, GitStatus> result;
    for (const Repository &repository : repositories) {
        // Each call may block up to statusTimeout; a repository that gives no status is left out
        // rather than stored empty.
        if (const auto status = GitInfo::status(repository.folder))
            result.insert(repository.gitDir, *status);
    }
    return result;
}

QString GitMonitor::summary(const std::optional<GitStatus> &status)
{
    if (!status)
        return {};
    return gitSummaryText(status->changes, status->ahead, status->behind);
}

namespace {

// The git monitor's last counts for the repository whose git directory is `dir`.
std::optional<GitStatus> lastStatus(const std::optional<QString> &dir)
{
    if (!dir)
        return std::nullopt;
    // Reads the shared monitor's last published statuses, so a repository not yet read by any
    // batch gives nothing.
    const QHash<QString, GitStatus> &statuses = GitMonitor::shared().statuses();
    const auto it = statuses.constFind(*dir);
    if (it == statuses.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace

LaunchItem::GitState GitMonitor::Scan::state(qsizetype index) const
{
    // `index` must be within the entries of a scan made with heads read; otherwise the per-entry
    // lists are empty.
    const std::optional<QString> &dir = entryGitDirs.at(index);
    if (!dir)
        return {};
    return {entryBranches.at(index), lastStatus(dir)};
}

std::optional<GitStatus> LaunchItem::gitStatus() const
{
    // Looks up the git directory anew with gitDir() on every call, through no finder.
    return lastStatus(GitInfo::gitDir(GitInfo::folder(*this)));
}

LaunchItem::GitState LaunchItem::gitState() const
{
    const std::optional<QString> dir = GitInfo::gitDir(GitInfo::folder(*this));
    if (!dir)
        return {};
    return {GitInfo::branchAt(*dir), lastStatus(dir)};
}

QString LaunchItem::gitSummary() const
{
    return GitMonitor::summary(gitStatus());
}
