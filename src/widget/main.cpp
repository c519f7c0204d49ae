#include "buildsettings.h"
#include "shared/widgethostbus.h"
#include "widget/hostbus.h"
#include "widget/widgethost.h"

#include <QApplication>
#include <QDBusConnection>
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
    HostBus bus(host);
    if (bus.registerOn(QDBusConnection::sessionBus()) == HostBus::Registration::NameTaken) {
        std::fprintf(stderr, "zandrit-widget: läuft bereits (%s ist vergeben)\n",
                     qUtf8Printable(WidgetHostBus::serviceName()));
        return 0;
    }
    QObject::connect(&host, &WidgetHost::allRemoved, &application, &QCoreApplication::quit);
    host.start();
    return application.exec();
}
