#include "app/commandline.h"

#include "common/logline.h"
#include "common/pathtext.h"
#include "common/programstart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString usage()
{
    return QCoreApplication::translate("Zandrit", "Aufruf: zandrit [--add] [--] [URL|Pfad]...");
}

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
    const QString path =
        PathText::isAbsolute(argument) ? argument : workingDirectory + u'/' + argument;
    return QUrl::fromLocalFile(QDir::cleanPath(path)).toString(QUrl::FullyEncoded);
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
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (options && argument == QLatin1String("--")) {
            options = false;
        } else if (options && argument == QLatin1String("--add")) {
            result.mode = Mode::AddToZandrit;
        } else if (options && argument == QLatin1String("--editor")) {
            result.mode = Mode::Editor;
        } else if (options
                   && (argument == QLatin1String("--help") || argument == QLatin1String("-h"))) {
            return {Mode::Help, {}, {}};
        } else if (options && argument == QLatin1String("--version")) {
            return {Mode::Version, {}, {}};
        } else if (options && argument.size() > 1 && argument.startsWith(QLatin1Char('-'))) {
            const int length = ProgramStart::qtOptionLength(arguments, i);
            if (length == 0) {
                result.error = QCoreApplication::translate("Zandrit", "Unbekannte Option: %1")
                                   .arg(LogLine::oneLine(argument))
                               + QLatin1Char('\n') + usage();
                return result;
            }
            i += length - 1;
        } else if (!argument.isEmpty()) {
            result.urls.append(urlOf(argument, workingDirectory));
        }
    }
    if (result.mode == Mode::Editor && !result.urls.isEmpty())
        result.error = QCoreApplication::translate(
                           "Zandrit", "--editor öffnet nur das Fenster und nimmt keine URLs "
                                      "oder Pfade.")
                       + QLatin1Char('\n') + usage();
    return result;
}

QStringList CommandLine::arguments(int argc, char *argv[])
{
    QStringList result;
    for (int i = 1; i < argc; ++i)
        result.append(QString::fromLocal8Bit(argv[i]));
    return result;
}

QString CommandLine::helpText()
{
    return usage() + QLatin1Char('\n')
           + QCoreApplication::translate(
               "Zandrit",
               "Startet Zandrit in der Leiste. Läuft Zandrit schon, bekommt es die URLs und "
               "Dateien übergeben, und dieser Aufruf endet.\n"
               "\n"
               "  URL        eine „zandrit:“-URL ausführen, etwa zandrit://run/<ID>\n"
               "  Pfad       Dateien und Ordner als Einträge hinzufügen\n"
               "  --add      Dateien und Ordner hinzufügen wie „Zu Zandrit hinzufügen“ im "
               "Dateimanager\n"
               "  --editor   das Fenster „Aufrufe bearbeiten“ öffnen; ohne Argumente öffnet "
               "es sich, wenn Zandrit schon läuft\n"
               "  --help     diese Hilfe zeigen\n"
               "  --version  die Version zeigen\n"
               "  --         alle folgenden Argumente sind Pfade\n"
               "\n"
               "Rückgabewert: 0 gestartet oder übergeben, 1 Übergabe fehlgeschlagen oder Datei "
               "nicht gefunden, 2 Aufruf nicht verstanden, 3 keine grafische Sitzung "
               "erreichbar.\n");
}

QString CommandLine::versionText()
{
    return ProgramStart::versionText(QStringLiteral("Zandrit"));
}

std::optional<int> CommandLine::answerAtOnce() const
{
    switch (mode) {
    case Mode::Help: ProgramStart::print(stdout, helpText()); return 0;
    case Mode::Version: ProgramStart::print(stdout, versionText()); return 0;
    case Mode::Open:
    case Mode::AddToZandrit:
    case Mode::Editor: break;
    }
    if (!error.isEmpty()) {
        ProgramStart::print(stderr, error + QLatin1Char('\n'));
        return notUnderstood;
    }
    const QStringList missing = missingPaths();
    if (missing.isEmpty())
        return std::nullopt;
    // Nothing is handed over: an entry for a typing error would only fail at its launch.
    for (const QString &path : missing) {
        ProgramStart::print(
            stderr, QCoreApplication::translate("Zandrit",
                                                "zandrit: Datei oder Ordner nicht gefunden, nichts "
                                                "hinzugefügt: %1")
                            .arg(LogLine::oneLine(path))
                        + QLatin1Char('\n'));
    }
    return pathNotFound;
}

QStringList CommandLine::missingPaths() const
{
    QStringList missing;
    for (const QUrl &url : parsedUrls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        const QFileInfo info(PathText::outside(path));
        if (!info.exists() && !info.isSymLink())
            missing.append(path);
    }
    return missing;
}

SingleInstance::Request CommandLine::request() const
{
    return mode == Mode::AddToZandrit ? SingleInstance::Request::AddToZandrit
                                      : SingleInstance::Request::Open;
}

int CommandLine::reportHandOver(const QString &error) const
{
    if (error.isEmpty())
        return 0;
    // The file manager's request shows the running instance's own answer.
    if (mode == Mode::AddToZandrit) {
        ProgramStart::print(stderr, QStringLiteral("zandrit: ") + LogLine::oneLine(error)
                                        + QLatin1Char('\n'));
    } else {
        ProgramStart::print(stderr, QCoreApplication::translate(
                                        "Zandrit", "zandrit: Zandrit läuft bereits, die Übergabe "
                                                   "ist fehlgeschlagen: %1")
                                            .arg(LogLine::oneLine(error))
                                        + QLatin1Char('\n'));
    }
    return handOverFailed;
}
