#pragma once

#include "platform/runningapps.h"

#include <QHash>
#include <QStringList>

// Running applications that the test sets, announced as launched or quit when the test says so,
// instead of read from /proc (it installs itself). Records the observers the code added and the
// paths whose identifier it asked for.
class FakeRunningApps final : public RunningApps
{
public:
    FakeRunningApps()
        : m_scope(this)
    {
    }

    std::optional<QString> bundleIdentifier(const QString &appPath) override
    {
        identifierRequests.append(appPath);
        if (const auto found = identifiers.constFind(appPath); found != identifiers.cend())
            return *found;
        return std::nullopt;
    }

    QStringList bundleCommand(const QString &appPath) override { return commands.value(appPath); }

    QList<RunningApplication> runningApplications() override { return running; }

    void addLaunchObserver(Observer observer) override { launchObservers.append(observer); }
    void addTerminationObserver(Observer observer) override
    {
        terminationObservers.append(observer);
    }

    // Adds `app` to the list, then tells the launch observers.
    void launch(const RunningApplication &app)
    {
        running.append(app);
        notify(launchObservers, app);
    }

    // Removes `app` from the list, then tells the termination observers.
    void quit(const RunningApplication &app)
    {
        running.removeAll(app);
        notify(terminationObservers, app);
    }

    // The identifier of each application path that has one.
    QHash<QString, QString> identifiers;
    QStringList identifierRequests;
    // The command of each application path that has one.
    QHash<QString, QStringList> commands;
    QList<RunningApplication> running;
    QList<Observer> launchObservers;
    QList<Observer> terminationObservers;

private:
    static void notify(const QList<Observer> &observers, const RunningApplication &app)
    {
        for (const Observer &observer : observers)
            observer({app});
    }

    ScopedService<RunningApps> m_scope;
};
