#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// One run of a program to its end, for tests that drive the real programs.
struct FinishedRun
{
    int exitCode = -1; // -2 when it crashed, -1 when it did not end in time (then killed)
    QString out;
    QString err;

    // Runs `command` with `arguments` in `environment`, handling this process's events
    // meanwhile (a stand-in service here may have to answer it), for at most `timeoutMs`.
    static FinishedRun
    of(const QString &command, const QStringList &arguments,
       const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
       int timeoutMs = 60000);
};
