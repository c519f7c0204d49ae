#include "app/appdelegate.h"

#include "app/panel/allpanelcontroller.h"
#include "app/serviceprovider.h"
#include "app/urlrouter.h"
#include "common/launchenvironment.h"
#include "core/gitmonitor.h"
#include "core/launcher.h"
#include "core/portcontrol.h"
#include "core/runningmonitor.h"
#include "core/statusmonitor.h"
#include "core/store.h"
#include "platform/backups.h"
#include "platform/defaults.h"
#include "platform/processmemory.h"
#include "platform/servicesmenu.h"
#include "platform/workspace.h"

#include <QPixmapCache>
#include <QProcess>

namespace {

// The router's actions on the application's single instances and the desktop.
class ApplicationActions final : public UrlActions
{
public:
    void addFiles(const QList<QUrl> &files) override { Store::shared().addAndNotify(files); }

    QList<LaunchItem> items() const override { return Store::shared().items(); }

    void launch(const LaunchItem &item) override { Launcher::run(item); }

    void showAllPanel(const std::optional<QUuid> &groupID) override
    {
        AllPanelController::shared().show(groupID);
    }

    QList<int> ports() const override { return StatusMonitor::shared().settings().ports(); }

    QList<StatusSettings::Host> hosts() const override
    {
        return StatusMonitor::shared().settings().hosts();
    }

    void handlePortClick(int port) override { PortControl::handleClick(port); }

    void openUrl(const QUrl &url) override { Workspace::shared().openUrl(url); }

    void openVolumes() override { Workspace::shared().openFile(Defaults::volumesPath(), {}); }

    void openSettingsPage(const QString &page) override
    {
        // The backup settings are the backup tool's own window.
        if (page == QLatin1String("timemachine")) {
            const QString entry = Backups::shared().applicationEntry();
            if (!entry.isEmpty())
                Workspace::shared().openApplication(entry, [](const QString &) {});
            return;
        }
        const QStringList command = Defaults::systemSettingsCommand(page);
        if (command.isEmpty())
            return;
        QProcess process;
        process.setProgram(command.first());
        process.setArguments(command.mid(1));
        process.setProcessEnvironment(LaunchEnvironment::clean());
        process.startDetached();
    }
};

} // namespace

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent)
    , m_actions(std::make_unique<ApplicationActions>())
    , m_router(std::make_unique<UrlRouter>(*m_actions))
{
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    RunningMonitor::shared().start();
    StatusMonitor::shared().start();
    GitMonitor::shared().start();

    ServicesMenu &services = ServicesMenu::shared();
    services.setProvider([](const QList<QUrl> &urls, const QString &userData) {
        return ServiceProvider::shared().addToZandrit(urls, userData);
    });
    services.refresh();

    // One after another: a launch that fails at once shows its modal alert before the next.
    const QList<LaunchItem> items = Store::shared().items();
    for (const LaunchItem &item : items) {
        if (item.autoStart)
            Launcher::run(item);
    }

    // The all-entries card is how a keyboard user launches things: its first opening should not
    // wait for fonts and icons. Once the start has settled one is drawn unseen, unless the user
    // opened a card before.
    AllPanelController &panel = AllPanelController::shared();
    connect(&panel, &AllPanelController::warmUpDone, this, &AppDelegate::releaseStartUpMemory,
            Qt::SingleShotConnection);
    panel.warmUpLater();
}

void AppDelegate::releaseStartUpMemory()
{
    // Decoding icons for the menu, the feed and the card left large source images in Qt's
    // pixmap cache (a theme's 512 px file for a 128 px feed icon); what is drawn from them is
    // kept by the icon cache. Whatever is asked again is read again.
    QPixmapCache::clear();
    ProcessMemory::releaseFreePages();
}

void AppDelegate::open(const QStringList &urls)
{
    m_router->open(urls);
}
