#include "buildsettings.h"
#include "common/programstart.h"
#include "platform/localisation.h"
#include "platform/widgethostservice.h"
#include "shared/widgethostbus.h"
#include "widget/hostcommandline.h"
#include "widget/widgethost.h"

#include <QApplication>
#include <cstdio>
#include <optional>

// The widget host: shows the placed Zandrit widgets on the desktop. Only one runs per session;
// a second start says so and exits. --help and --version are answered, and a start without a
// display ends with a sentence, before anything graphical is set up.
int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (const std::optional<int> status = HostCommandLine::answerAtOnce(arguments))
        return *status;

    std::optional<QApplication> made;
    {
        const ProgramStart::DisplayGuard guard(
            QStringLiteral("zandrit-widget"),
            QCoreApplication::translate(
                "Zandrit", "zandrit-widget braucht eine Desktop-Sitzung für seine Widgets."));
        made.emplace(argc, argv);
    }
    QApplication &application = *made;
    Localisation::installQtTranslations();
    QApplication::setApplicationName(QStringLiteral("zandrit-widget"));
    QApplication::setDesktopFileName(QString::fromLatin1(BuildSettings::appId)
                                     + QLatin1String(".Widget"));
    QApplication::setQuitOnLastWindowClosed(false);

    WidgetHost host;
    WidgetHostService &presence = WidgetHostService::shared();
    const WidgetHostService::Registration registration =
        presence.claim([&host](const QString &kind) { host.reloadTimelines(kind); });
    if (registration == WidgetHostService::Registration::NameTaken) {
        std::fprintf(stderr, "zandrit-widget: läuft bereits (%s ist vergeben)\n",
                     qUtf8Printable(WidgetHostBus::serviceName()));
        return 0;
    }
    QObject::connect(&host, &WidgetHost::allRemoved, &application, &QCoreApplication::quit);
    host.start();
    const int status = application.exec();
    presence.release();
    return status;
}
