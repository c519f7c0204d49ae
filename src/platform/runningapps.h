#pragma once

#include "platform/service.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// One running application: a process of the current user.
struct RunningApplication
{
    // The process id.
    qint64 processId = 0;
    // The desktop-file id it was launched from (file name without ".desktop"); empty: none.
    QString bundleIdentifier;
    // Its bundle: the AppImage it runs from, else its canonical executable; empty: none.
    QString bundlePath;
    // The script it runs, when its executable is the interpreter that the script's "#!" line
    // names (the script's canonical path); empty: none.
    QString scriptPath;
    // It was started from a desktop entry, but it does not say from which one for sure: it
    // carries the process id of another process (a launcher that went on in this child and
    // ended, or the launched program whose child this is), or it names no entry (`gio launch`
    // marks only the process id). Such a process counts as an entry's application when it runs
    // the program that the entry's Exec line names, with the entry's arguments.
    bool isEntryLaunch = false;
    // For such a process: the desktop-file id of the entry its mark names; empty: none named.
    QString launchIdentifier;
    // For such a process: the arguments of its program, after the program's own name.
    QStringList arguments;

    friend bool operator==(const RunningApplication &, const RunningApplication &) = default;
};

// The current user's running applications and the news of their launches and quits.
class RunningApps
{
public:
    // Receives the applications that launched, or quit, since the last call. Called on the
    // main thread, after runningApplications() has taken in the change.
    using Observer = std::function<void(const QList<RunningApplication> &)>;

    // How often the Linux implementation looks for launches and quits.
    static constexpr std::chrono::milliseconds defaultPollInterval{1000};

    virtual ~RunningApps() = default;

    // The bundle identifier of the application at `appPath`: the desktop-file id of a desktop
    // entry of Type=Application (its file name without ".desktop"); nothing for any other file
    // and for a path that cannot be read. Reads the file at every call, except that the Linux
    // implementation takes a parse of the same turn of the event loop while the file's stamp is
    // unchanged (the file icons read it in the same turn).
    virtual std::optional<QString> bundleIdentifier(const QString &appPath) = 0;

    // What the desktop entry at `appPath` runs: the canonical path of the program its Exec line
    // names (looked up on PATH when the line gives a bare name), then the words of the line that
    // hold no field code. Empty for any other file, a path that cannot be read and a program
    // that is not found. Reads the file at every call, as bundleIdentifier() does.
    virtual QStringList bundleCommand(const QString &appPath) = 0;

    // What bundleIdentifier() gives for `appPath` and, when it gives one, what bundleCommand()
    // gives. The Linux implementation reads the file once for both, and looks a bare program
    // name up on PATH once per turn of the event loop: many entries that name one program cost
    // one search.
    struct Bundle
    {
        std::optional<QString> identifier;
        QStringList command;
    };
    virtual Bundle bundle(const QString &appPath)
    {
        Bundle result;
        result.identifier = bundleIdentifier(appPath);
        if (result.identifier)
            result.command = bundleCommand(appPath);
        return result;
    }

    // The running applications as last seen: a program that started is listed within two poll
    // intervals, one that quit is gone within one. Main thread.
    virtual QList<RunningApplication> runningApplications() = 0;

    // Calls `observer` for every batch of launches from now on, for the life of the service.
    virtual void addLaunchObserver(Observer observer) = 0;
    // Calls `observer` for every batch of quits from now on, for the life of the service.
    virtual void addTerminationObserver(Observer observer) = 0;

    static RunningApps &shared() { return Service<RunningApps>::shared(); }
    static std::unique_ptr<RunningApps> createDefault() { return create(defaultPollInterval); }
    // The Linux implementation, looking for launches and quits every `pollInterval` once an
    // observer has been added. Made and used on the main thread.
    static std::unique_ptr<RunningApps> create(std::chrono::milliseconds pollInterval);
};
