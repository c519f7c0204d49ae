#pragma once

#include "platform/workspace.h"

#include <QStringList>

// A workspace that records what it was asked to open and opens nothing. Application detection
// is the real one, so desktop entries written by a test are recognised.
class RecordingWorkspace final : public Workspace
{
public:
    RecordingWorkspace();

    bool isApplication(const QString &path) const override;
    QString applicationName(const QString &path) const override;
    void openApplication(const QString &appPath, Completion done) override;
    void openFile(const QString &path, Completion done) override;
    void openUrl(const QUrl &url) override;
    void openInTerminal(const QString &filePath, const QString &terminalPath, const QString &title,
                        Completion done) override;

    // One line per request: "application <path>", "file <path>", "url <url>",
    // "terminal <terminal> <file>".
    QStringList requests;
    // The error that openApplication, openFile and openInTerminal report (empty: success).
    QString failWith;

private:
    std::unique_ptr<Workspace> m_real;
    ScopedService<Workspace> m_scope;
};
