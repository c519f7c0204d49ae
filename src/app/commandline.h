#pragma once

#include "common/programstart.h"
#include "platform/singleinstance.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// The arguments of the `zandrit` program:
//   zandrit [URL|PATH]...        open them, as the desktop does with "Open with Zandrit"
//   zandrit --add [URL|PATH]...  the file manager's "Zu Zandrit hinzufügen"
//   zandrit --editor             open the editor window, whether Zandrit runs already or not
//   zandrit --help | --version   answer on standard output and end
// "--" ends the options. An argument that begins with a URL scheme and ":" (for example
// "zandrit://run/…" or "file:///…") is a URL and is kept exactly as given; any other is a path,
// relative to the working folder, and becomes a file URL. A path or local file URL at which
// nothing exists is refused before anything is handed over. The options
// of Qt's graphical start ("-session …", "-platform …", "-style …" and the like) are left to the
// application, which sees them when it becomes the running instance. A start without
// arguments while Zandrit runs opens the editor window, as --editor does.
struct CommandLine
{
    enum class Mode { Open, AddToZandrit, Editor, Help, Version };

    // The program's exit statuses: 0 when it ran, handed over or answered.
    static constexpr int handOverFailed = 1;
    static constexpr int pathNotFound = 1;
    static constexpr int notUnderstood = ProgramStart::notUnderstood;
    static constexpr int noDisplay = ProgramStart::noDisplay;

    Mode mode = Mode::Open;
    // The URL texts in argument order: a URL as given, a path as its file URL's encoded text.
    QStringList urls;
    // Set when the arguments cannot be understood; the program then says so and ends.
    QString error;

    // `urls` read as URLs.
    QList<QUrl> parsedUrls() const;

    static CommandLine parse(const QStringList &arguments, const QString &workingDirectory);

    // The program's arguments (without its name) as the system passed them, read without a Qt
    // application object.
    static QStringList arguments(int argc, char *argv[]);

    // The answers to --help and --version, each ending in a line feed.
    static QString helpText();
    static QString versionText();

    // For --help, --version, arguments that are not understood and files or folders that do not
    // exist: prints the answer (on standard output, or the error on standard error) and gives
    // the exit status; nothing for arguments that start or reach Zandrit.
    std::optional<int> answerAtOnce() const;

    // The local paths of `urls` at which nothing exists (a link that leads nowhere counts as
    // something), in argument order.
    QStringList missingPaths() const;

    // What a later start asks of the running instance.
    SingleInstance::Request request() const;

    // After a hand-over with the result `error` (empty: taken): prints why it failed and gives
    // the exit status.
    int reportHandOver(const QString &error) const;
};
