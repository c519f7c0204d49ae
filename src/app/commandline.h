#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// The arguments of the `zandrit` program:
//   zandrit [URL|PATH]...        open them, as the desktop does with "Open with Zandrit"
//   zandrit --add [URL|PATH]...  the file manager's "Zu Zandrit hinzufügen"
// "--" ends the options. An argument that begins with a URL scheme and ":" (for example
// "zandrit://run/…" or "file:///…") is a URL and is kept exactly as given; any other is a path,
// relative to the working folder, and becomes a file URL whether or not it exists.
struct CommandLine
{
    enum class Mode { Open, AddToZandrit };

    Mode mode = Mode::Open;
    // The URL texts in argument order: a URL as given, a path as its file URL's encoded text.
    QStringList urls;
    // Set when the arguments cannot be understood; the program then says so and ends.
    QString error;

    // `urls` read as URLs.
    QList<QUrl> parsedUrls() const;

    static CommandLine parse(const QStringList &arguments, const QString &workingDirectory);
};
