#include "core/runningmonitor.h"

#include "common/pathtext.h"
#include "core/store.h"
#include "core/widgetsync.h"
#include "platform/runningapps.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <optional>

namespace {

// What is known of the application at an entry's path.
struct Bundle
{
    // Its desktop-file id; nothing for an AppImage, a program or a path that cannot be read.
    std::optional<QString> identifier;
    // Without an identifier: the path made absolute, with "." and ".." components removed.
    QString standardPath;
    // Without an identifier: the path with every link resolved, as the running program's
    // executable is given; empty when nothing was at the path.
    QString resolvedPath;
    // For a desktop entry: the program its Exec line names and the arguments known beforehand,
    // which a process that does not say for sure which entry started it is matched by.
    QStringList command;
};

// By the path text exactly as stored in the entry; never emptied or refreshed. Main thread.
QHash<QString, Bundle> &bundleCache()
{
    static QHash<QString, Bundle> cache;
    return cache;
}

const Bundle &bundleAt(const QString &appPath)
{
    QHash<QString, Bundle> &cache = bundleCache();
    auto found = cache.constFind(appPath);
    if (found == cache.cend()) {
        Bundle bundle;
        RunningApps::Bundle read = RunningApps::shared().bundle(appPath);
        bundle.identifier = std::move(read.identifier);
        bundle.command = std::move(read.command);
        // An application with an identifier is matched by it alone (see matches()).
        if (!bundle.identifier) {
            bundle.standardPath = QDir::cleanPath(
                PathText::isAbsolute(appPath) ? appPath : QDir::currentPath() + u'/' + appPath);
            bundle.resolvedPath = QFileInfo(PathText::outside(appPath)).canonicalFilePath();
        }
        found = cache.insert(appPath, bundle);
    }
    return *found;
}

// Whether `app` runs the file at `path` (its executable or bundle, or the script its
// interpreter runs).
bool runsFile(const RunningApplication &app, const QString &path)
{
    return !path.isEmpty() && (app.bundlePath == path || app.scriptPath == path);
}

// Whether `app`, started from a desktop entry that it does not name for sure, runs `command`:
// its program, with the command's arguments among its own in their order.
bool runsCommand(const RunningApplication &app, const QStringList &command)
{
    if (command.isEmpty() || !runsFile(app, command.first()))
        return false;
    auto argument = app.arguments.cbegin();
    for (qsizetype i = 1; i < command.size(); ++i) {
        argument = std::find(argument, app.arguments.cend(), command.at(i));
        if (argument == app.arguments.cend())
            return false;
        ++argument;
    }
    return true;
}

bool matches(const Bundle &bundle, const RunningApplication &app)
{
    if (bundle.identifier) {
        if (!app.bundleIdentifier.isEmpty())
            return app.bundleIdentifier == *bundle.identifier;
        return app.isEntryLaunch
               && (app.launchIdentifier.isEmpty() || app.launchIdentifier == *bundle.identifier)
               && runsCommand(app, bundle.command);
    }
    return runsFile(app, bundle.standardPath) || runsFile(app, bundle.resolvedPath);
}

} // namespace

RunningMonitor &RunningMonitor::shared()
{
    static RunningMonitor *instance = new RunningMonitor;
    return *instance;
}

RunningMonitor::RunningMonitor(std::chrono::milliseconds settleTime, QObject *parent)
    : QObject(parent)
{
    m_pending.setSingleShot(true);
    m_pending.setTimerType(Qt::PreciseTimer);
    m_pending.setInterval(settleTime);
    connect(&m_pending, &QTimer::timeout, this, &RunningMonitor::settle);
}

void RunningMonitor::start()
{
    m_lastState = currentState();
    RunningApps &apps = RunningApps::shared();
    const QPointer<RunningMonitor> self(this);
    apps.addLaunchObserver([self](const QList<RunningApplication> &) {
        if (self)
            self->appsChanged();
    });
    apps.addTerminationObserver([self](const QList<RunningApplication> &) {
        if (self)
            self->appsChanged();
    });
}

void RunningMonitor::appsChanged()
{
    const QHash<QUuid, bool> state = currentState();
    if (state == m_lastState)
        return;
    // Every process of the user counts as an application, so launches and quits come in all
    // the time while, say, a build runs: only a further change of the state restarts the wait,
    // or the rewrite would wait for the machine to fall quiet.
    if (m_pending.isActive() && state == m_pendingState)
        return;
    m_pendingState = state;
    // Restarting cancels the wait of an earlier change.
    m_pending.start();
}

void RunningMonitor::settle()
{
    m_lastState = currentState();
    const Store &store = Store::shared();
    WidgetSync::sync(store.groups(), store.items());
}

QHash<QUuid, bool> RunningMonitor::currentState() const
{
    QHash<QUuid, bool> state;
    for (const LaunchItem &item : Store::shared().items()) {
        // Of two entries with one id (a hand-edited store file), the first one counts.
        if (item.kind == LaunchKind::Application && !state.contains(item.id))
            state.insert(item.id, isRunning(item));
    }
    return state;
}

bool RunningMonitor::isRunning(const LaunchItem &item)
{
    if (item.kind != LaunchKind::Application || item.appPath.isEmpty())
        return false;
    const Bundle &bundle = bundleAt(item.appPath);
    const QList<RunningApplication> apps = RunningApps::shared().runningApplications();
    return std::any_of(apps.cbegin(), apps.cend(),
                       [&](const RunningApplication &app) { return matches(bundle, app); });
}
