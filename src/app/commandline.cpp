#include "app/commandline.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// RFC 3986: a letter, then letters, digits, "+", "-" or ".", then ":".
bool startsWithScheme(const QString &text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 1)
        return false;
    for (qsizetype i = 0; i < colon; ++i) {
        const char16_t c = text.at(i).unicode();
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        const bool other = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
        if (!(letter || (i > 0 && other)))
            return false;
    }
    return true;
}

QString urlOf(const QString &argument, const QString &workingDirectory)
{
    if (!argument.startsWith(QLatin1Char('/')) && startsWithScheme(argument))
        return argument;
    return QUrl::fromLocalFile(QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(argument)))
        .toString(QUrl::FullyEncoded);
}

} // namespace

QList<QUrl> CommandLine::parsedUrls() const
{
    QList<QUrl> parsed;
    parsed.reserve(urls.size());
    for (const QString &text : urls)
        parsed.append(QUrl(text));
    return parsed;
}

CommandLine CommandLine::parse(const QStringList &arguments, const QString &workingDirectory)
{
    CommandLine result;
    bool options = true;
    for (const QString &argument : arguments) {
        if (options && argument == QLatin1String("--")) {
            options = false;
        } else if (options && argument == QLatin1String("--add")) {
            result.mode = Mode::AddToZandrit;
        } else if (options && argument.size() > 1 && argument.startsWith(QLatin1Char('-'))) {
            result.error = QCoreApplication::translate("Zandrit", "Unbekannte Option: %1\n"
                                                                  "Aufruf: zandrit [--add] [--] "
                                                                  "[URL|Pfad]...")
                               .arg(argument);
            return result;
        } else if (!argument.isEmpty()) {
            result.urls.append(urlOf(argument, workingDirectory));
        }
    }
    return result;
}
