#include "app/zandritapp.h"

#include "app/appdelegate.h"
#include "app/appinfo.h"
#include "app/commandline.h"
#include "app/scenes.h"
#include "app/serviceprovider.h"
#include "common/logline.h"
#include "common/programstart.h"
#include "core/store.h"
#include "core/widgetsync.h"
#include "platform/localisation.h"
#include "platform/servicesmenu.h"
#include "platform/singleinstance.h"
#include "platform/systemlog.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <cstdio>
#include <optional>

namespace {

void printError(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

// Qt's own messages may quote paths and other texts from outside: each goes out as one line.
QtMessageHandler qtDefaultHandler = nullptr;

void oneLineMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (qtDefaultHandler)
        qtDefaultHandler(type, context, LogLine::oneLine(text));
    else
        printError(LogLine::oneLine(text));
}

} // namespace

ZandritApp::ZandritApp()
    : m_appDelegate(std::make_unique<AppDelegate>())
    , m_firstFeed(std::make_unique<WidgetSync::Postponement>())
    , m_scenes(std::make_unique<Scenes>([]() -> Store & { return Store::shared(); }))
    , m_store(&Store::shared())
{
    // The tray icon is up (its menu, which reads the store, follows in the event loop's first
    // turn); the store has loaded, bound the hot keys and saved. The store's feed is written in
    // that first turn too, after the menu, and before the start-up sequence, which is queued
    // later.
    m_firstFeed.reset();
}

ZandritApp::~ZandritApp() = default;

void ZandritApp::openEditor()
{
    m_scenes->openWindow(QStringLiteral("editor"));
}

bool ZandritApp::trayAvailable() const
{
    return m_scenes->trayAvailable();
}

int ZandritApp::run(int argc, char *argv[])
{
    const CommandLine commandLine =
        CommandLine::parse(CommandLine::arguments(argc, argv), QDir::currentPath());
    if (const std::optional<int> status = commandLine.answerAtOnce())
        return *status;

    // Nothing graphical before this process knows that it runs the store: a later start only
    // hands over.
    SingleInstance &instance = SingleInstance::shared();
    if (instance.lockStore(Store::defaultFilePath()) == SingleInstance::Lock::Held)
        return commandLine.reportHandOver(
            instance.handOver(commandLine.request(), commandLine.urls));

    qtDefaultHandler = qInstallMessageHandler(&oneLineMessage);
    std::optional<QApplication> application;
    {
        const ProgramStart::DisplayGuard guard(
            QStringLiteral("zandrit"),
            QCoreApplication::translate(
                "Zandrit", "Zandrit braucht eine Desktop-Sitzung für sein Symbol in der Leiste."));
        application.emplace(argc, argv);
    }
    QApplication::setApplicationName(QStringLiteral("Zandrit"));
    QApplication::setQuitOnLastWindowClosed(false);
    Localisation::installQtTranslations();
    // Zandrit's own icon for its windows and for the tray host (the tray icon itself shows the
    // "terminal" symbol).
    QApplication::setWindowIcon(AppInfo::ownIcon());

    // Later starts reach this process only through the event loop, so `zandrit` is set by then.
    // One that brings nothing to open was started to show Zandrit: it opens the editor.
    std::unique_ptr<ZandritApp> zandrit;
    const SingleInstance::Role role = instance.claim([&zandrit](const QStringList &urls) {
        if (!zandrit)
            return;
        if (urls.isEmpty())
            zandrit->openEditor();
        else
            zandrit->appDelegate().open(urls);
    });
    if (role == SingleInstance::Role::Running) {
        // The store is free, but another process owns the name on the session bus.
        return commandLine.reportHandOver(
            commandLine.mode == CommandLine::Mode::AddToZandrit
                ? ServicesMenu::shared().request(commandLine.parsedUrls())
                : instance.sendOpen(commandLine.urls));
    }
    if (role == SingleInstance::Role::Alone) {
        const QString address = instance.handOverAddress();
        SystemLog::shared().write(
            address.isEmpty()
                ? QStringLiteral("Zandrit: Kein Sitzungsbus erreichbar: Zandrit läuft für sich, "
                                 "weitere Starts und das Dateimanager-Menü erreichen es nicht")
                : QStringLiteral("Zandrit: Kein Sitzungsbus erreichbar: weitere Starts und das "
                                 "Dateimanager-Menü erreichen Zandrit über ")
                      + address);
    }

    zandrit = std::make_unique<ZandritApp>();
    QTimer::singleShot(0, zandrit.get(), [&zandrit, commandLine] {
        zandrit->appDelegate().applicationDidFinishLaunching();
        if (commandLine.mode == CommandLine::Mode::AddToZandrit) {
            const QString error =
                ServiceProvider::shared().addToZandrit(commandLine.parsedUrls(), {});
            if (!error.isEmpty())
                printError(QStringLiteral("zandrit: ") + LogLine::oneLine(error));
        } else if (!commandLine.urls.isEmpty()) {
            zandrit->appDelegate().open(commandLine.urls);
        } else if (commandLine.mode == CommandLine::Mode::Editor || !zandrit->trayAvailable()) {
            // Without a tray nothing else would show that Zandrit runs, nor reach the editor.
            zandrit->openEditor();
        }
    });
    return QApplication::exec();
}
