#include "support/loggedprocess.h"

#include <QDeadlineTimer>

QByteArray LoggedProcess::log()
{
    m_log += readAllStandardError();
    return m_log;
}

bool LoggedProcess::waitForLog(const QByteArray &needle, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!log().contains(needle)) {
        if (deadline.hasExpired() || state() == QProcess::NotRunning)
            return false;
        waitForReadyRead(50);
    }
    return true;
}

void LoggedProcess::stop()
{
    if (state() == QProcess::NotRunning)
        return;
    terminate();
    if (!waitForFinished(10000)) {
        kill();
        waitForFinished();
    }
}
