#pragma once

#include <QByteArray>
#include <QProcess>

// A program that runs in the background of a test, with everything it writes to stderr kept.
// It is stopped (asked to end, then killed) when the object goes.
class LoggedProcess : public QProcess
{
public:
    ~LoggedProcess() override { stop(); }

    // Everything written to stderr so far (since the last clearLog()).
    QByteArray log();
    void clearLog() { m_log.clear(); }

    // Whether the log holds `needle` within `ms`; false at once when the program has ended.
    bool waitForLog(const QByteArray &needle, int ms = 20000);

    // Asks the program to end, and kills it when it has not within ten seconds.
    void stop();

private:
    QByteArray m_log;
};
