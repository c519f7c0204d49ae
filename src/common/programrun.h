#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

// Running an external program for its output, never waiting without bound. Standard input is
// the application's own, standard error goes to the null device. The program never outlives this
// process: however this process ends (quit, crash, killed), the kernel kills the program too.
namespace ProgramRun {

// How one run ended.
struct Result
{
    bool started = false;  // false: the program could not be started (missing, not executable)
    bool timedOut = false; // it was still running at the bound and was asked to terminate
    // The status it exited with by itself; nothing when it did not start, a signal it did not
    // get from us ended it, or it ran into the bound.
    std::optional<int> exitCode;
    QByteArray output; // its standard output, as much as it wrote before it ended

    // Whether it ended by itself within the bound with the exit status 0.
    bool succeeded() const { return exitCode == 0; }
};

// How a program is run; the defaults are those of run(program, arguments, bound).
struct Options
{
    // The whole environment as "NAME=value" entries; nothing: the application's own.
    std::optional<QStringList> environment;
    // Standard output into a pipe that is read to its end; otherwise to the null device.
    bool captureOutput = true;
    // How long after the start a program still running is asked to terminate (SIGTERM).
    std::chrono::milliseconds bound{6000};
    // How long after that request it is killed (SIGKILL) and no longer read or waited for.
    std::chrono::milliseconds killAfter{2000};
};

// Runs `program` (an absolute path) with `arguments` in the application's environment and
// working folder, reads its standard output to the end, then waits for it to exit, at most
// `bound`: a program still running then is terminated (SIGTERM, then SIGKILL) and what it wrote
// until then is kept. A program that has exited while something it left behind still holds
// its output open is not waited for beyond the bound. Blocks the calling thread for at most
// bound + killAfter: call it from background work only. Safe on any thread.
Result run(const QString &program, const QStringList &arguments,
           std::chrono::milliseconds bound = std::chrono::seconds(6));

// The same with every choice of `options`.
Result run(const QString &program, const QStringList &arguments, const Options &options);

} // namespace ProgramRun
