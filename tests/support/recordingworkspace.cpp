#include "support/recordingworkspace.h"

#include <QTimer>

RecordingWorkspace::RecordingWorkspace()
    : m_real(Workspace::createDefault())
    , m_scope(this)
{
}

bool RecordingWorkspace::isApplication(const QString &path) const
{
    return m_real->isApplication(path);
}

QString RecordingWorkspace::applicationName(const QString &path) const
{
    return m_real->applicationName(path);
}

void RecordingWorkspace::openApplication(const QString &appPath, Completion done)
{
    requests.append(QStringLiteral("application ") + appPath);
    QTimer::singleShot(0, [done, error = failWith] { done(error); });
}

void RecordingWorkspace::openFile(const QString &path, Completion done)
{
    requests.append(QStringLiteral("file ") + path);
    if (done)
        QTimer::singleShot(0, [done, error = failWith] { done(error); });
}

void RecordingWorkspace::openUrl(const QUrl &url)
{
    requests.append(QStringLiteral("url ") + url.toString(QUrl::FullyEncoded));
}

void RecordingWorkspace::openInTerminal(const QString &filePath, const QString &terminalPath,
                                        const QString &title, Completion done)
{
    requests.append(QStringLiteral("terminal ") + terminalPath + QLatin1Char(' ') + filePath);
    QTimer::singleShot(0, [done, error = failWith] { done(error); });
}
