#pragma once

#include "platform/runningapps.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <cstdint>
#include <dirent.h>
#include <optional>
#include <string>
#include <sys/types.h>
#include <unordered_map>

// What launched and what quit between two scans.
struct ProcessChanges
{
    QList<RunningApplication> launched;
    QList<RunningApplication> terminated;

    bool isEmpty() const { return launched.isEmpty() && terminated.isEmpty(); }
};

// Reads the current user's running applications from /proc. A process is known by its id and
// the inode of its /proc folder, which a new process under a reused id never shares. A process
// that started since the previous scan is read in full at the next one, if it still runs then
// (the many short-lived processes of a build are never read) and has had time to run its
// program. Afterwards only an application's executable is looked at again, one scan later, then
// at doubling intervals up to every 64 scans, and the process is read in full again when that
// changed (it ran another program in its place). Processes of other users, kernel threads and
// zombies are left out and never looked at again; so is a process that goes away while it is
// read. A scan in which nothing started costs little more than one listing of /proc. Not
// thread-safe: one thread at a time.
class ProcessScanner
{
public:
    ProcessScanner();
    ~ProcessScanner();
    ProcessScanner(const ProcessScanner &) = delete;
    ProcessScanner &operator=(const ProcessScanner &) = delete;

    // Lists /proc and returns what launched and what quit since the previous scan (a launch is
    // found one scan late); the first scan finds every application launched. Nothing when /proc
    // cannot be listed.
    ProcessChanges scan();

    // The applications the last scan found.
    QList<RunningApplication> applications() const;

private:
    struct Process
    {
        ino_t inode = 0;
        std::uint64_t seen = 0;
        std::uint64_t nextCheck = 0;
        std::uint64_t checkEvery = 1;
        bool isRead = false;
        bool isApplication = false;
        // What /proc/PID/exe said when it was read in full.
        std::string executable;
        RunningApplication app;
    };

    // Reads the process `pid` (its /proc folder `name`) in full into `process`; false when it
    // is no application of ours.
    bool read(pid_t pid, const char *name, Process &process);
    // Reads a process that was not read yet; for an application, looks at its executable again
    // and reads it in full when that changed.
    void recheck(pid_t pid, const char *name, Process &process, ProcessChanges &changes);
    // Sets when the process is to be looked at again: an application at doubling intervals,
    // anything else never.
    void schedule(Process &process) const;
    // The link /proc/PID/exe of the process folder `name`; empty when it has none.
    std::string executable(const char *name) const;
    // The canonical path of the script that the process (folder `name`, command line `argv`,
    // executable `executable`) runs as the interpreter its "#!" line names; empty when it runs
    // none. Reads at most the first line of one file, and only a regular file.
    QString scriptOf(const char *name, const QList<QByteArray> &argv,
                     const QString &executable) const;
    // Reads the file `name` below /proc into m_text; false when it cannot be read.
    bool readFile(const char *name);

    DIR *m_proc = nullptr;
    uid_t m_uid;
    std::uint64_t m_generation = 0;
    std::unordered_map<pid_t, Process> m_processes;
    std::string m_text;
};

// The pieces of /proc files that tell which application a process is; pure functions.
namespace ProcessInfo {

// The desktop-file id that names a systemd unit of an application, as desktops launch them
// ("app-gnome-org.gnome.Evince-1234.scope", "app-org.kde.okular@ab12.service",
// "app-org.kde.amarok.service"), with systemd's \xNN escapes undone; empty for any other unit.
QString applicationIdOfUnit(QStringView unit);

// The desktop-file id of the application unit in the text of a /proc/PID/cgroup file (the
// innermost application unit of the first line that has one); empty when there is none.
QString applicationIdOfCgroup(QByteArrayView cgroup);

// What the environment block `block` (NUL-separated, as in /proc/PID/environ) of process
// `pid` says about it: the desktop-file id of GIO_LAUNCHED_DESKTOP_FILE, when
// GIO_LAUNCHED_DESKTOP_FILE_PID is missing or names this process; whether it was started from
// a desktop entry that it does not name for sure (GIO_LAUNCHED_DESKTOP_FILE_PID names another
// process: a launcher that went on in a child, or the launched program whose child this is; or
// GIO_LAUNCHED_DESKTOP_FILE is missing, as after `gio launch`), with the id of the entry that
// GIO_LAUNCHED_DESKTOP_FILE names; and the AppImage path of APPIMAGE.
struct Environment
{
    QString desktopFileId;
    bool isEntryLaunch = false;
    QString launchIdentifier;
    QString appImage;
};
Environment environmentOf(QByteArrayView block, pid_t pid);

// The executable path that readlink gives for /proc/PID/exe, without the " (deleted)" that the
// kernel adds once the file was replaced, as package upgrades do.
QString executableOf(QByteArrayView link);

// The program and its options that the first line `line` of a script names ("#!/bin/sh -e"
// gives "/bin/sh" and "-e"), as the kernel reads it: the interpreter up to the first blank, the
// rest of the line as one word, blanks at both ends removed. Nothing when `line` does not begin
// with "#!" or names no program.
struct ScriptLine
{
    QByteArray interpreter;
    QByteArray option;
};
std::optional<ScriptLine> scriptLineOf(QByteArrayView line);

} // namespace ProcessInfo
