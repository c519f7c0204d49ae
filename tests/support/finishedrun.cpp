#include "support/finishedrun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

FinishedRun FinishedRun::of(const QString &command, const QStringList &arguments,
                            const QProcessEnvironment &environment, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(command, arguments);
    FinishedRun result;
    if (!process.waitForStarted()) {
        result.err = QStringLiteral("could not start: ") + command;
        return result;
    }
    QElapsedTimer clock;
    clock.start();
    while (!process.waitForFinished(10)) {
        QCoreApplication::processEvents();
        if (process.state() == QProcess::NotRunning)
            break;
        if (clock.elapsed() > timeoutMs) {
            process.kill();
            process.waitForFinished();
            result.err = QStringLiteral("did not end: ") + command
                         + QString::fromUtf8(process.readAllStandardError());
            return result;
        }
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}
