#pragma once

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

// One process that listens on a port, as the port dialog shows it.
struct PortProcess
{
    qint32 pid = 0;
    QString name;         // executable name; "Prozess" when the command line is unknown
    QString command;      // the full command line, trimmed; empty when it cannot be read
    qint32 parentPID = 0; // 0 when it cannot be read
    QString parentName;   // executable name of the parent; empty when parentPID is below 2

    friend bool operator==(const PortProcess &, const PortProcess &) = default;
};

// The dialogs of a watched port: which of the user's own processes listens on it, and ending
// it (SIGTERM, then after the checks a question before SIGKILL).
namespace PortControl {

// The programs and intervals of the dialogs; tests shorten the intervals.
struct Options
{
    std::chrono::milliseconds check{500};     // between SIGTERM and each look at the port
    int checks = 6;                           // looks before the SIGKILL question
    std::chrono::milliseconds afterKill{500}; // after SIGKILL, before the status refresh
    QString lsof;                             // empty: the platform's lsof
    QString ps;                               // empty: the platform's ps
};

// Shows the dialog of `port` (1...65535): the first of the user's processes that listen on it,
// with "Prozess beenden", "Seite öffnen" and "Abbrechen", or the dialog that nothing listens.
// Main thread. Returns at once: the listings run in the background and the waits are timers;
// the alerts are modal. The future finishes when the dialog and any ending are over.
QFuture<void> handleClick(int port);
QFuture<void> handleClick(int port, const Options &options);

// The current user's processes that listen on the local TCP port, one per process id, in the
// order of the listing; empty when the listing cannot be run. Blocking: background threads
// only.
QList<PortProcess> find(int port, const Options &options);

// The command line, parent and names of the process `pid`. Blocking: background threads only.
PortProcess describe(qint32 pid, const Options &options);

// The last path component of the first blank-separated word of a command line; empty when
// there is none.
QString executableName(const QString &commandLine);

// The standard output of the program as UTF-8 text; nothing when it cannot be started or its
// output is no UTF-8. Bounded: a program that hangs is terminated after 6 s. Blocking.
std::optional<QString> run(const QString &program, const QStringList &arguments);

namespace detail {

// Ends `process` on `port`: SIGTERM, the checks, the SIGKILL question. Main thread; the future
// finishes when it is over.
QFuture<void> stop(const PortProcess &process, int port, const Options &options);

} // namespace detail

} // namespace PortControl
