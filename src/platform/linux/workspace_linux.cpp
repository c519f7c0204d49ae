#include "platform/workspace.h"

#include "common/launchenvironment.h"
#include "common/pathtext.h"
#include "platform/defaults.h"
#include "platform/linux/desktopentryfile.h"
#include "platform/linux/detachedstart.h"
#include "platform/linux/gio.h"
#include "platform/terminals.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

namespace {

struct GObjectUnref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
using DesktopAppInfo = std::unique_ptr<GDesktopAppInfo, GObjectUnref>;

// A GError's message; frees it.
QString takeMessage(GError *error)
{
    const QString message = QString::fromUtf8(error->message);
    g_error_free(error);
    return message;
}

bool isDesktopEntryPath(const QString &path)
{
    return path.endsWith(QLatin1String(".desktop"));
}

bool isAppImagePath(const QString &path)
{
    return path.endsWith(QLatin1String(".AppImage"), Qt::CaseInsensitive)
           && QFileInfo(PathText::outside(path)).isFile();
}

// Whether `path` names a desktop entry of Type=Application.
bool isApplicationEntry(const QString &path)
{
    return isDesktopEntryPath(path) && DesktopEntryFile(path).isApplication();
}

// Why the program file at `path` cannot be run; empty when it can.
QString fileProblem(const QString &path)
{
    const QFileInfo info(PathText::outside(path));
    if (!info.exists() && !info.isSymLink())
        return QCoreApplication::translate("Zandrit", "Programm nicht gefunden:\n%1").arg(path);
    if (!info.exists() || info.isDir() || !info.isExecutable())
        return QCoreApplication::translate("Zandrit", "Keine ausführbare Datei:\n%1").arg(path);
    return {};
}

// Why the program of a desktop entry (a path, or a bare name looked up on PATH) cannot be run.
QString commandProblem(const QString &command)
{
    if (command.contains(QLatin1Char('/')))
        return fileProblem(command);
    if (QStandardPaths::findExecutable(command).isEmpty())
        return QCoreApplication::translate("Zandrit", "Programm nicht gefunden:\n%1").arg(command);
    return {};
}

// Why GIO would not load the desktop entry at `path`. GIO itself only answers "no", so the
// entry is read again with GLib's key file and shell-word functions to name the cause.
QString desktopEntryProblem(const QString &path)
{
    const DesktopEntryFile file(path);
    if (!file.error().isEmpty())
        return QStringLiteral("%1:\n%2").arg(path, file.error());
    if (!file.isApplication())
        return QCoreApplication::translate("Zandrit", "Kein Programm-Eintrag:\n%1").arg(path);
    const QString tryExec = file.string(G_KEY_FILE_DESKTOP_KEY_TRY_EXEC);
    if (!tryExec.isEmpty()) {
        if (const QString problem = commandProblem(tryExec); !problem.isEmpty())
            return problem;
    }
    const QByteArray exec = file.string(G_KEY_FILE_DESKTOP_KEY_EXEC).toUtf8();
    if (!exec.isEmpty()) {
        GError *error = nullptr;
        gchar **argv = nullptr;
        const bool parsed = g_shell_parse_argv(exec.constData(), nullptr, &argv, &error);
        if (!parsed)
            return QStringLiteral("%1:\n%2").arg(path, takeMessage(error));
        const QString program = QString::fromUtf8(argv[0]);
        g_strfreev(argv);
        if (const QString problem = commandProblem(program); !problem.isEmpty())
            return problem;
    }
    return QCoreApplication::translate("Zandrit", "Der Programm-Eintrag kann nicht gestartet "
                                                  "werden:\n%1")
        .arg(path);
}

// The application described by the desktop entry at `path`, or the reason why there is none.
DesktopAppInfo loadDesktopApp(const QString &path, QString *problem)
{
    const QByteArray local = QFile::encodeName(path);
    DesktopAppInfo info(g_desktop_app_info_new_from_filename(local.constData()));
    if (!info)
        *problem = desktopEntryProblem(path);
    return info;
}

// Started programs begin in the home folder, as from the desktop's own launchers, never in
// whatever folder Zandrit itself was started from.
QString startFolder()
{
    return QDir::homePath();
}

// The environment of a program started here, with `extra` added.
QStringList launchEnvironment(const QProcessEnvironment &extra = {})
{
    QProcessEnvironment environment = LaunchEnvironment::clean();
    environment.insert(extra);
    return environment.toStringList();
}

// Starts the program file at `program` with `arguments` in `folder`, detached, with `extra` added
// to its environment; the reason when it cannot be started.
QString startDetached(const QString &program, const QStringList &arguments,
                      const QString &folder = startFolder(), const QProcessEnvironment &extra = {})
{
    if (const QString problem = fileProblem(program); !problem.isEmpty())
        return problem;
    const QStringList environment = launchEnvironment(extra);
    // Absolute, so that a bare file name is never looked up on PATH instead.
    const QString error = DetachedStart::start(
        QFileInfo(PathText::outside(program)).absoluteFilePath(), arguments, folder, environment);
    if (!error.isEmpty())
        return QStringLiteral("%1:\n%2").arg(program, error);
    return {};
}

// A string key of the desktop entry; empty when missing.
QString entryString(GDesktopAppInfo *info, const char *key)
{
    gchar *value = g_desktop_app_info_get_string(info, key);
    const QString text = QString::fromUtf8(value);
    g_free(value);
    return text;
}

// The Exec line of the desktop entry at `path` as a program and its arguments, its field codes
// filled in for a start without files: file and URL codes go, %i gives the icon option, %c the
// name, %k the entry's path, %% a percent sign.
QStringList execCommand(GDesktopAppInfo *info, const QString &path)
{
    const QByteArray exec = g_app_info_get_commandline(G_APP_INFO(info));
    gchar **argv = nullptr;
    if (!g_shell_parse_argv(exec.constData(), nullptr, &argv, nullptr))
        return {};
    QStringList command;
    for (gchar **word = argv; *word; ++word) {
        const QString text = QString::fromUtf8(*word);
        if (text == QLatin1String("%i")) {
            const QString icon = entryString(info, G_KEY_FILE_DESKTOP_KEY_ICON);
            if (!icon.isEmpty())
                command << QStringLiteral("--icon") << icon;
            continue;
        }
        static const QStringList fileCodes = {QStringLiteral("%f"), QStringLiteral("%F"),
                                              QStringLiteral("%u"), QStringLiteral("%U")};
        if (fileCodes.contains(text))
            continue;
        QString expanded;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) != QLatin1Char('%') || i + 1 == text.size()) {
                expanded += text.at(i);
                continue;
            }
            const QChar code = text.at(++i);
            if (code == QLatin1Char('%'))
                expanded += code;
            else if (code == QLatin1Char('c'))
                expanded += QString::fromUtf8(g_app_info_get_name(G_APP_INFO(info)));
            else if (code == QLatin1Char('k'))
                expanded += QFileInfo(PathText::outside(path)).absoluteFilePath();
        }
        command << expanded;
    }
    g_strfreev(argv);
    return command;
}

QString terminalProgram(const QString &terminalPath, QString *problem);

// A desktop entry with Terminal=true runs in the terminal that Zandrit uses for its own command
// entries (GIO knows only a short list of terminals and fails when none of them is installed).
QString launchInTerminal(GDesktopAppInfo *info, const QString &path)
{
    const QStringList command = execCommand(info, path);
    if (command.isEmpty())
        return desktopEntryProblem(path);
    QString problem;
    const QString terminal = terminalProgram(Defaults::terminalAppPath(), &problem);
    if (terminal.isEmpty())
        return problem;
    const QString folder = entryString(info, G_KEY_FILE_DESKTOP_KEY_PATH);
    QProcessEnvironment launched;
    // As GIO marks the programs it starts, so that they are known as this entry's.
    launched.insert(QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE"), path);
    return startDetached(terminal,
                         Terminals::argumentsToRun(Terminals::programName(terminal), command),
                         folder.isEmpty() ? startFolder() : folder, launched);
}

// Runs in the started program's process, between fork and exec: only async-signal-safe calls.
void enterFolder(gpointer folder)
{
    if (chdir(static_cast<const char *>(folder)) != 0)
        _exit(127);
}

QString launchDesktopEntry(const QString &path)
{
    QString problem;
    const DesktopAppInfo info = loadDesktopApp(path, &problem);
    if (!info)
        return problem;
    if (g_desktop_app_info_get_boolean(info.get(), G_KEY_FILE_DESKTOP_KEY_TERMINAL))
        return launchInTerminal(info.get(), path);
    // GIO changes into the entry's Path itself; without one, the program starts at home.
    const bool hasFolder = !entryString(info.get(), G_KEY_FILE_DESKTOP_KEY_PATH).isEmpty();
    const QByteArray home = QFile::encodeName(startFolder());
    GError *error = nullptr;
    if (!g_desktop_app_info_launch_uris_as_manager(
            info.get(), nullptr, nullptr, G_SPAWN_SEARCH_PATH, hasFolder ? nullptr : enterFolder,
            hasFolder ? nullptr : const_cast<char *>(home.constData()), nullptr, nullptr, &error))
        return QStringLiteral("%1:\n%2").arg(path, takeMessage(error));
    return {};
}

// Opens `url` with the desktop's handler for it (xdg-open), started at home. A local file goes by
// its absolute path, and nothing that xdg-open could read as an option is handed over.
void openWithDesktop(const QUrl &url)
{
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    const QString target = url.isLocalFile()
                               ? QFileInfo(PathText::outside(url.toLocalFile())).absoluteFilePath()
                               : url.toString(QUrl::FullyEncoded);
    if (target.startsWith(QLatin1Char('-')))
        return;
    if (xdgOpen.isEmpty()
        || !DetachedStart::start(xdgOpen, {target}, startFolder(), launchEnvironment()).isEmpty())
        QDesktopServices::openUrl(url);
}

// Opens the file or folder at the absolute `path` with the application that the desktop's
// settings name for its type (what `gio open` does, and xdg-open on most desktops); the reason
// when none does or it cannot be started. The application starts at home, and gets the file as
// an absolute path or a file URL, as its Exec line asks.
QString openWithDefaultApplication(const QString &path)
{
    const QByteArray local = QFile::encodeName(path);
    GFile *file = g_file_new_for_path(local.constData());
    GError *error = nullptr;
    GAppInfo *application = g_file_query_default_handler(file, nullptr, &error);
    if (!application) {
        g_object_unref(file);
        g_clear_error(&error);
        return QCoreApplication::translate("Zandrit", "Kein Programm zum Öffnen gefunden:\n%1")
            .arg(path);
    }
    gchar *uri = g_file_get_uri(file);
    g_object_unref(file);
    GList uris = {uri, nullptr, nullptr};
    bool launched;
    if (G_IS_DESKTOP_APP_INFO(application)) {
        const bool hasFolder =
            !entryString(G_DESKTOP_APP_INFO(application), G_KEY_FILE_DESKTOP_KEY_PATH).isEmpty();
        const QByteArray home = QFile::encodeName(startFolder());
        launched = g_desktop_app_info_launch_uris_as_manager(
            G_DESKTOP_APP_INFO(application), &uris, nullptr, G_SPAWN_SEARCH_PATH,
            hasFolder ? nullptr : enterFolder,
            hasFolder ? nullptr : const_cast<char *>(home.constData()), nullptr, nullptr, &error);
    } else {
        launched = g_app_info_launch_uris(application, &uris, nullptr, &error);
    }
    g_free(uri);
    const QString name = QString::fromUtf8(g_app_info_get_name(application));
    g_object_unref(application);
    if (launched)
        return {};
    return QStringLiteral("%1:\n%2").arg(name, takeMessage(error));
}

// The terminal executable that `terminalPath` stands for: itself, or for a desktop entry the
// program of its Exec line found on PATH.
QString terminalProgram(const QString &terminalPath, QString *problem)
{
    if (!isDesktopEntryPath(terminalPath))
        return terminalPath;
    const DesktopAppInfo info = loadDesktopApp(terminalPath, problem);
    if (!info)
        return {};
    const QString executable = QString::fromUtf8(g_app_info_get_executable(G_APP_INFO(info.get())));
    const QString found = executable.contains(QLatin1Char('/'))
                              ? executable
                              : QStandardPaths::findExecutable(executable);
    if (found.isEmpty()) {
        *problem = QCoreApplication::translate("Zandrit", "Terminal-Programm nicht gefunden:\n%1")
                       .arg(executable.isEmpty() ? terminalPath : executable);
        return {};
    }
    return found;
}

// Hands `error` to `done` on the main thread once the current call has returned.
void complete(const Workspace::Completion &done, const QString &error)
{
    if (!done)
        return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [done, error] { done(error); }, Qt::QueuedConnection);
}

class LinuxWorkspace final : public Workspace
{
public:
    bool isApplication(const QString &path) const override
    {
        return isAppImagePath(path) || isApplicationEntry(path);
    }

    QString applicationName(const QString &path) const override
    {
        if (isDesktopEntryPath(path)) {
            const DesktopEntryFile entry(path);
            if (entry.isApplication()) {
                const QString name = entry.localeString(G_KEY_FILE_DESKTOP_KEY_NAME);
                if (!name.isEmpty())
                    return name;
            }
        }
        return QFileInfo(path).completeBaseName();
    }

    void openApplication(const QString &appPath, Completion done) override
    {
        complete(done, isDesktopEntryPath(appPath) ? launchDesktopEntry(appPath)
                                                   : startDetached(appPath, {}));
    }

    void openFile(const QString &path, Completion done) override
    {
        const QString error =
            openWithDefaultApplication(QFileInfo(PathText::outside(path)).absoluteFilePath());
        if (done)
            complete(done, error);
    }

    void openUrl(const QUrl &url) override { openWithDesktop(url); }

    void openInTerminal(const QString &filePath, const QString &terminalPath, const QString &title,
                        Completion done) override
    {
        QString problem;
        const QString program = terminalProgram(terminalPath, &problem);
        if (program.isEmpty()) {
            complete(done, problem);
            return;
        }
        const QStringList arguments = Terminals::argumentsToRun(
            Terminals::programName(program),
            QFileInfo(PathText::outside(filePath)).absoluteFilePath(), title);
        complete(done, startDetached(program, arguments));
    }
};

} // namespace

std::unique_ptr<Workspace> Workspace::createDefault()
{
    return std::make_unique<LinuxWorkspace>();
}
