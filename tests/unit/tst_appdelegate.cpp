// The application delegate on the real store: the start-up sequence with its auto-start
// launches, and files and URLs opened with the application reaching the store and the launcher.

#include "app/appdelegate.h"

#include "app/panel/allpanelcontroller.h"
#include "common/uuidtext.h"
#include "core/store.h"
#include "platform/backups.h"
#include "platform/defaults.h"
#include "platform/storedhotkeys.h"
#include "support/capturinglog.h"
#include "support/recordingalerts.h"
#include "support/recordingnotifications.h"
#include "support/recordingservicesmenu.h"
#include "support/recordingworkspace.h"
#include "support/testhome.h"
#include "support/testhotkeys.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QPixmapCache>
#include <QScopeGuard>
#include <QTest>

namespace {

const QString firstId = QStringLiteral("AAAAAAAA-0000-4000-8000-000000000001");

// A file entry, or an application entry when `path` names a desktop entry.
QByteArray entry(const QString &id, const QString &name, const QString &path, bool autoStart)
{
    const bool application = path.endsWith(QLatin1String(".desktop"));
    return QStringLiteral("{\"id\":\"%1\",\"name\":\"%2\",\"kind\":\"%3\",\"%4\":\"%5\","
                          "\"autoStart\":%6}")
        .arg(id, name, application ? QStringLiteral("application") : QStringLiteral("file"),
             application ? QStringLiteral("appPath") : QStringLiteral("filePath"), path,
             autoStart ? QStringLiteral("true") : QStringLiteral("false"))
        .toUtf8();
}

void runQueuedTasks()
{
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
}

// Stands in for the backup tool: its desktop entry, or none (it installs itself).
class BackupEntry final : public Backups
{
public:
    explicit BackupEntry(QString entry)
        : m_entry(std::move(entry))
        , m_scope(this)
    {
    }
    std::optional<QDateTime> lastBackupDate() const override { return std::nullopt; }
    bool isRunning() const override { return false; }
    QString applicationEntry() const override { return m_entry; }

private:
    QString m_entry;
    ScopedService<Backups> m_scope;
};

struct Services
{
    CapturingLog log;
    RecordingAlerts alerts;
    RecordingWorkspace workspace;
    RecordingNotifications notifications;
    RecordingServicesMenu servicesMenu;
    TestHotKeys hotKeys;
};

} // namespace

class TestAppDelegate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        for (const char *name : {"one", "other"})
            TestHome::writeFile(path(QString::fromLatin1(name)), "x");
        TestHome::writeFile(path(QStringLiteral("three.desktop")),
                            "[Desktop Entry]\nType=Application\nName=Drei\nExec=true\n");
        // Auto-start entries one (a file), two (an application that is missing) and three (an
        // application), with a manual one between.
        TestHome::writeFile(
            Store::defaultFilePath(),
            "{\"version\":2,\"groups\":[],\"items\":["
                + entry(firstId, QStringLiteral("one"), path(QStringLiteral("one")), true) + ","
                + entry(QStringLiteral("AAAAAAAA-0000-4000-8000-000000000002"),
                        QStringLiteral("manual"), path(QStringLiteral("other")), false)
                + ","
                + entry(QStringLiteral("AAAAAAAA-0000-4000-8000-000000000003"),
                        QStringLiteral("two"), path(QStringLiteral("missing.desktop")), true)
                + ","
                + entry(QStringLiteral("AAAAAAAA-0000-4000-8000-000000000004"),
                        QStringLiteral("three"), path(QStringLiteral("three.desktop")), true)
                + "]}");
    }

    void startUp()
    {
        Services services;
        QStringList launchedWhileAlertShown;
        QStringList servicesWhileAlertShown;
        services.alerts.onShow = [&] {
            launchedWhileAlertShown = services.workspace.requests;
            servicesWhileAlertShown = services.servicesMenu.calls;
        };

        AppDelegate delegate;
        delegate.applicationDidFinishLaunching();

        // The file manager's entry is offered, then refreshed, before the first launch.
        QCOMPARE(servicesWhileAlertShown,
                 QStringList({QStringLiteral("provider"), QStringLiteral("refresh")}));
        // Auto-start in list order; the failing second shows its alert before the third starts.
        QCOMPARE(services.alerts.shown.size(), 1);
        QVERIFY(services.alerts.shown.first().startsWith(
            QStringLiteral("„two“ konnte nicht gestartet werden|")));
        QCOMPARE(launchedWhileAlertShown,
                 QStringList{QStringLiteral("file ") + path(QStringLiteral("one"))});
        QCOMPARE(
            services.workspace.requests,
            QStringList({QStringLiteral("file ") + path(QStringLiteral("one")),
                         QStringLiteral("application ") + path(QStringLiteral("three.desktop"))}));

        // The installed provider is the Services request of this application.
        QVERIFY(services.servicesMenu.provider);
        QCOMPARE(services.servicesMenu.provider({}, QString()),
                 QStringLiteral("Keine Dateien oder Ordner übergeben."));
        QVERIFY(services.notifications.posted.isEmpty());
    }

    // Files become entries first, with one notification, then the entry is launched.
    void openFilesThenRun()
    {
        Services services;
        TestHome::writeFile(path(QStringLiteral("new-a")), "x");
        const int before = int(Store::shared().items().size());
        QStringList launchedWhenPosted;
        qsizetype entriesWhenPosted = 0;
        services.notifications.onPost = [&] {
            launchedWhenPosted = services.workspace.requests;
            entriesWhenPosted = Store::shared().items().size();
        };

        AppDelegate delegate;
        delegate.open({QUrl::fromLocalFile(path(QStringLiteral("new-a"))).toString(),
                       QStringLiteral("zandrit://run/") + firstId,
                       QUrl::fromLocalFile(path(QStringLiteral("new-b (missing)"))).toString()});

        QCOMPARE(services.notifications.posted,
                 QStringList{QStringLiteral("Zandrit|2 Einträge hinzugefügt.")});
        QVERIFY(launchedWhenPosted.isEmpty());
        QCOMPARE(entriesWhenPosted, before + 2);
        QCOMPARE(services.workspace.requests,
                 QStringList{QStringLiteral("file ") + path(QStringLiteral("one"))});
        QCOMPARE(services.log.lines,
                 QStringList{QStringLiteral("Zandrit: URL empfangen: zandrit://run/") + firstId});
    }

    // The "open" targets reach the desktop after the call has returned.
    void openTargets()
    {
        Services services;
        AppDelegate delegate;
        delegate.open({QStringLiteral("zandrit://open/disks"),
                       QStringLiteral("zandrit://open/host/0"),
                       QStringLiteral("zandrit://open/port/3000")});
        QVERIFY(services.workspace.requests.isEmpty());
        runQueuedTasks();
        // No hosts or ports are configured: only the volumes folder opens.
        QCOMPARE(services.workspace.requests,
                 QStringList{QStringLiteral("file ") + Defaults::volumesPath()});
        QVERIFY(services.notifications.posted.isEmpty());
    }

    // "zandrit://open/timemachine" opens the backup tool as an application, through its
    // desktop entry; without a backup tool nothing opens.
    void backupToolOpens_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("Déjà Dup installed")
            << QStringLiteral("/usr/share/applications/org.gnome.DejaDup.desktop");
        QTest::newRow("no backup tool") << QString();
    }

    void backupToolOpens()
    {
        QFETCH(QString, entry);
        Services services;
        const BackupEntry backups(entry);
        AppDelegate delegate;
        delegate.open({QStringLiteral("zandrit://open/timemachine")});
        runQueuedTasks();
        QCOMPARE(services.workspace.requests,
                 entry.isEmpty() ? QStringList()
                                 : QStringList{QStringLiteral("application ") + entry});
    }

    // After the start-up sequence, once the all-entries card was drawn unseen (which finds Qt's
    // pixmap cache as the start left it), what the start left in that cache goes.
    void startUpMemoryReleasedAfterTheWarmUp()
    {
        Services services;
        qputenv("ZANDRIT_TEST_WARMUP_DELAY", "0");
        const auto restore = qScopeGuard([] { qunsetenv("ZANDRIT_TEST_WARMUP_DELAY"); });
        QPixmap leftByTheStart(64, 64);
        leftByTheStart.fill(Qt::green);
        const QPixmapCache::Key key = QPixmapCache::insert(leftByTheStart);
        QPixmap found;
        QVERIFY(QPixmapCache::find(key, &found));

        std::optional<bool> keptDuringWarmUp;
        AllPanelController &panel = AllPanelController::shared();
        connect(&panel, &AllPanelController::warmUpDone, this, [&] {
            if (!keptDuringWarmUp)
                keptDuringWarmUp = QPixmapCache::find(key, &found);
        });
        AppDelegate delegate;
        delegate.applicationDidFinishLaunching();
        QVERIFY(QPixmapCache::find(key, &found));
        QTRY_VERIFY(keptDuringWarmUp.has_value());
        QVERIFY(*keptDuringWarmUp);
        QVERIFY(!QPixmapCache::find(key, &found));
        disconnect(&panel, &AllPanelController::warmUpDone, this, nullptr);
    }

private:
    QString path(const QString &name) const
    {
        return m_home.path() + QStringLiteral("/files/") + name;
    }

    // The process-wide store lives in this HOME for the whole run.
    TestHome m_home;
};

QTEST_MAIN(TestAppDelegate)
#include "tst_appdelegate.moc"
