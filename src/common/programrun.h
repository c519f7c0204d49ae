#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>

// Running an external program for its output, never waiting without bound.
namespace ProgramRun {

// How one run ended.
struct Result
{
    bool started = false;  // false: the program could not be started (missing, not executable)
    bool timedOut = false; // it was still running at the bound and was terminated
    QByteArray output;     // its standard output, as much as it wrote before it ended
};

// Runs `program` with `arguments` in the application's environment and working folder, its
// standard output into a pipe and its standard error to the null device, and waits until it
// ends, at most `bound`: a program still running then is terminated (SIGTERM, then SIGKILL)
// and what it wrote until then is kept. The exit status is not looked at. Blocks the calling
// thread: call it from background work only.
Result run(const QString &program, const QStringList &arguments,
           std::chrono::milliseconds bound = std::chrono::seconds(6));

} // namespace ProgramRun
