#include "common/programstart.h"

#include "buildsettings.h"
#include "common/logline.h"

#include <QCoreApplication>
#include <QList>
#include <cstdlib>

namespace ProgramStart {
namespace {

struct HeldMessage
{
    QtMsgType type;
    const char *category; // the logging categories' names live as long as the program
    QString text;
};

QtMessageHandler previousHandler = nullptr;
QList<HeldMessage> heldMessages;
QString guardedProgram;
QString guardedNeed;

void handleWhileGuarded(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        heldMessages.append({type, context.category, text});
        return;
    }
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    const QString why =
        display.isEmpty() && wayland.isEmpty()
            ? QCoreApplication::translate(
                "Zandrit",
                "Keine grafische Sitzung gefunden (DISPLAY und WAYLAND_DISPLAY sind leer)")
            : QCoreApplication::translate(
                  "Zandrit", "Die grafische Sitzung ist nicht erreichbar (DISPLAY=„%1“, "
                             "WAYLAND_DISPLAY=„%2“)")
                  .arg(LogLine::oneLine(display), LogLine::oneLine(wayland));
    print(stderr, guardedProgram + QStringLiteral(": ") + why + QStringLiteral(": ") + guardedNeed
                      + QLatin1Char('\n'));
    std::_Exit(noDisplay);
}

} // namespace

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

int qtOptionLength(const QStringList &arguments, qsizetype index)
{
    static const QStringList withValue = {
        QStringLiteral("platform"),
        QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),
        QStringLiteral("qwindowgeometry"),
        QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"),
        QStringLiteral("session"),
        QStringLiteral("display"),
        QStringLiteral("geometry"),
        QStringLiteral("name"),
        QStringLiteral("title"),
        QStringLiteral("style"),
        QStringLiteral("stylesheet"),
        QStringLiteral("qmljsdebugger"),
    };
    static const QStringList flags = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                      QStringLiteral("nograb"), QStringLiteral("dograb"),
                                      QStringLiteral("sync")};
    QString option = arguments.at(index);
    option.remove(0, option.startsWith(QLatin1String("--")) ? 2 : 1);
    const qsizetype equals = option.indexOf(QLatin1Char('='));
    if (equals > 0)
        return withValue.contains(option.left(equals)) ? 1 : 0;
    if (flags.contains(option))
        return 1;
    if (withValue.contains(option))
        return index + 1 < arguments.size() ? 2 : 1;
    return 0;
}

QString versionText(const QString &product)
{
    return QStringLiteral("%1 %2 (Build %3)\n")
        .arg(product, QString::fromLatin1(BuildSettings::version),
             QString::fromLatin1(BuildSettings::buildNumber));
}

DisplayGuard::DisplayGuard(const QString &program, const QString &need)
{
    guardedProgram = program;
    guardedNeed = need;
    previousHandler = qInstallMessageHandler(&handleWhileGuarded);
}

DisplayGuard::~DisplayGuard()
{
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage &message : std::as_const(heldMessages)) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category);
        if (previousHandler)
            previousHandler(message.type, context, message.text);
        else
            std::fprintf(stderr, "%s\n", qPrintable(LogLine::oneLine(message.text)));
    }
    heldMessages.clear();
}

} // namespace ProgramStart
