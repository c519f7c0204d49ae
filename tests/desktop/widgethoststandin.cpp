// Stands in for the widget host in a process of its own, for the reload tests: owns the host's
// name on the session bus, prints "ready" once it does, then one line "ReloadTimelines <kind>"
// per call. Exits with 1 when the name cannot be had.

#include "support/recordingwidgethost.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    RecordingWidgetHost host;
    if (!host.isRegistered()) {
        std::fprintf(stderr, "the widget host's name is taken or there is no session bus\n");
        return 1;
    }
    host.onReload = [](const QString &kind) {
        std::printf("ReloadTimelines %s\n", kind.toUtf8().constData());
        std::fflush(stdout);
    };
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
