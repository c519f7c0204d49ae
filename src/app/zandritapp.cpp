#include "app/zandritapp.h"

#include "app/appdelegate.h"
#include "app/commandline.h"
#include "app/scenes.h"
#include "app/serviceprovider.h"
#include "core/store.h"
#include "core/widgetsync.h"
#include "platform/servicesmenu.h"
#include "platform/singleinstance.h"
#include "platform/systemlog.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <cstdio>

namespace {

void printError(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

// A later start: hands the arguments to the running instance and ends.
int handOver(const CommandLine &commandLine)
{
    if (commandLine.mode == CommandLine::Mode::AddToZandrit) {
        const QString error = ServicesMenu::shared().request(commandLine.parsedUrls());
        if (error.isEmpty())
            return 0;
        printError(QStringLiteral("zandrit: ") + error);
        return 1;
    }
    const QString error = SingleInstance::shared().sendOpen(commandLine.urls);
    if (error.isEmpty())
        return 0;
    printError(QCoreApplication::translate("Zandrit",
                                           "zandrit: Zandrit läuft bereits, die Übergabe ist "
                                           "fehlgeschlagen: %1")
                   .arg(error));
    return 1;
}

} // namespace

ZandritApp::ZandritApp()
    : m_appDelegate(std::make_unique<AppDelegate>())
    , m_firstFeed(std::make_unique<WidgetSync::Postponement>())
    , m_store(&Store::shared())
    , m_scenes(std::make_unique<Scenes>(*m_store))
{
    // The store has loaded, bound the hot keys and saved; its feed is written in the first turn
    // of the event loop, after the tray icon, and before the start-up sequence, which is queued
    // later.
    m_firstFeed.reset();
}

ZandritApp::~ZandritApp() = default;

int ZandritApp::run(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zandrit"));
    QApplication::setQuitOnLastWindowClosed(false);

    const CommandLine commandLine =
        CommandLine::parse(QApplication::arguments().mid(1), QDir::currentPath());
    if (!commandLine.error.isEmpty()) {
        printError(commandLine.error);
        return 2;
    }

    // Later starts reach this process only through the event loop, so `zandrit` is set by then.
    std::unique_ptr<ZandritApp> zandrit;
    const SingleInstance::Role role =
        SingleInstance::shared().claim([&zandrit](const QStringList &urls) {
            if (zandrit)
                zandrit->appDelegate().open(urls);
        });
    if (role == SingleInstance::Role::Running)
        return handOver(commandLine);
    if (role == SingleInstance::Role::Alone) {
        SystemLog::shared().write(
            QStringLiteral("Zandrit: Kein Sitzungsbus erreichbar: Zandrit läuft für sich, "
                           "weitere Starts und das Dateimanager-Menü erreichen es nicht"));
    }

    zandrit = std::make_unique<ZandritApp>();
    QTimer::singleShot(0, zandrit.get(), [&zandrit, commandLine] {
        zandrit->appDelegate().applicationDidFinishLaunching();
        if (commandLine.mode == CommandLine::Mode::AddToZandrit) {
            const QString error =
                ServiceProvider::shared().addToZandrit(commandLine.parsedUrls(), {});
            if (!error.isEmpty())
                printError(QStringLiteral("zandrit: ") + error);
        } else if (!commandLine.urls.isEmpty()) {
            zandrit->appDelegate().open(commandLine.urls);
        }
    });
    return application.exec();
}
