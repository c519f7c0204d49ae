#pragma once

#include "platform/service.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

// Opening applications, files and URLs the way the desktop does.
class Workspace
{
public:
    // Receives an empty text on success, else a readable description of why it failed.
    // Always called on the main thread, after the opening call has returned.
    using Completion = std::function<void(const QString &error)>;

    virtual ~Workspace() = default;

    // Whether `path` is an application: a desktop entry of Type=Application or an AppImage.
    virtual bool isApplication(const QString &path) const = 0;

    // The name to show for the application at `path`: a desktop entry's (localised) Name, else
    // the file name without its extension.
    virtual QString applicationName(const QString &path) const = 0;

    // Starts the application at `appPath` detached: a desktop entry through GIO (its Exec line,
    // field codes, Path, Terminal and D-Bus activation as the desktop does it), else the file as
    // a program without arguments. Never through a shell. `done` gets an error when the program
    // is missing, not executable, the entry is malformed or the start fails.
    virtual void openApplication(const QString &appPath, Completion done) = 0;

    // Opens a file or folder with its default application: the application that the desktop's
    // settings (mimeapps.list) name for its type, handed the file's absolute path (never text
    // that a program could read as an option). `done`, when given, gets an error when no
    // application opens that type or the application cannot be started.
    virtual void openFile(const QString &path, Completion done) = 0;

    // Opens a URL with the desktop's handler for its scheme; the outcome is not reported. A
    // local file goes by its absolute path.
    virtual void openUrl(const QUrl &url) = 0;

    // Opens `filePath` with the terminal application at `terminalPath` (its executable or its
    // desktop entry), which runs it: the terminal is started detached with its option for
    // running a program and the absolute `filePath` as one argument, never through a shell, in
    // a window titled `title` where the terminal takes a title option. `done` gets an error when
    // the terminal cannot be started.
    virtual void openInTerminal(const QString &filePath, const QString &terminalPath,
                                const QString &title, Completion done) = 0;

    static Workspace &shared() { return Service<Workspace>::shared(); }
    static std::unique_ptr<Workspace> createDefault();
};
