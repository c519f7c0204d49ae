#include "buildsettings.h"
#include "platform/widgethostservice.h"
#include "shared/widgethostbus.h"
#include "widget/widgethost.h"

#include <QApplication>
#include <cstdio>

// The widget host: shows the placed Zandrit widgets on the desktop. Only one runs per session;
// a second start says so and exits.
int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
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
