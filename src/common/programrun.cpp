#include "common/programrun.h"

#include <QProcess>

namespace ProgramRun {

Result run(const QString &program, const QStringList &arguments, std::chrono::milliseconds bound)
{
    Result result;
    if (program.isEmpty())
        return result;
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setProgram(program);
    process.setArguments(arguments);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted())
        return result;
    result.started = true;
    // QProcess reads the pipe while it waits, so a talkative program never blocks on it.
    if (!process.waitForFinished(static_cast<int>(bound.count()))
        && process.state() != QProcess::NotRunning) {
        result.timedOut = true;
        process.terminate();
        if (!process.waitForFinished(500)) {
            process.kill();
            process.waitForFinished(500);
        }
    }
    result.output = process.readAllStandardOutput();
    return result;
}

} // namespace ProgramRun
