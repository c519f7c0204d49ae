// Clicks on the widget reach the running Zandrit: the real host program and the real
// application under X11 and a session bus, clicked with xdotool. A tile, a port of the status
// row and the more chip hand their URLs to Zandrit over the bus (it logs each URL it receives),
// and the tile's entry is launched; a chip click writes the filter file and the widget is drawn
// anew at once. Without a running Zandrit the same click goes to the desktop's handler.
//
// The application keeps its own data folder here, so that the feed it writes at its start does
// not replace the feed the test gives the host.

#include "buildsettings.h"
#include "core/store.h"
#include "core/storefile.h"
#include "shared/widgethostbus.h"
#include "shared/widgetshared.h"
#include "support/fakeprograms.h"
#include "support/schemehandler.h"
#include "support/testhome.h"
#include "support/traysession.h"
#include "support/widgetcontainer.h"
#include "support/widgetfixtures.h"
#include "widget/placements.h"
#include "widget/provider.h"
#include "widget/widgetsurface.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

using FeedBuilder::item;

namespace {

const QPoint placedAt(40, 60);
const QString tools = WidgetFixtures::groupId(1);
const QString projects = WidgetFixtures::groupId(2);
const QString service = QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001");

// 30 entries in two groups, the first a command the application knows; a status with an open
// and a closed port, a backup, Tailscale and two hosts.
WidgetData feed()
{
    WidgetData data;
    data.groups = {
        FeedBuilder::group(tools, QStringLiteral("Werkzeuge"), QStringLiteral("hammer")),
        FeedBuilder::group(projects, QStringLiteral("Projekte"), QStringLiteral("folder"))};
    data.items.append(item(service, QStringLiteral("Dienst starten"), tools));
    for (int i = 2; i <= 30; ++i) {
        WidgetItem entry = item(WidgetFixtures::itemId(i), QStringLiteral("Eintrag %1").arg(i),
                                i % 2 ? tools : projects);
        entry.isApp = i % 3 != 0;
        data.items.append(entry);
    }
    WidgetStatus status = WidgetFixtures::fullStatus();
    status.backup->last = double(QDateTime::currentSecsSinceEpoch() - 3600 * 5);
    data.status = status;
    return data;
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The process whose window has the keyboard focus; 0 when none has (or it names none).
qint64 focusedProcess()
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), {"getwindowfocus", "getwindowpid"});
    process.waitForFinished(10000);
    return process.readAllStandardOutput().trimmed().toLongLong();
}

void clickAt(const QPoint &point)
{
    run(QStringLiteral("xdotool"),
        {"mousemove", QString::number(point.x()), QString::number(point.y())});
    run(QStringLiteral("xdotool"), {"click", "1"});
}

bool onTheBus(const QString &name)
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(name);
}

QImage screenAt(const QRect &rect)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The view of `entry` as the host draws it, made here with the same surface.
struct Drawn
{
    QImage image;
    WidgetScene scene;
};

Drawn drawn(const ZandritEntry &entry)
{
    WidgetSurface view;
    view.setEntry(entry, WidgetFamily::Large);
    return {view.grab().toImage().convertToFormat(QImage::Format_RGB32), view.scene()};
}

// Equal outside the system bar (free space and backup age may change in between).
bool sameOutsideBar(const QImage &a, const Drawn &b)
{
    if (a.size() != b.image.size())
        return false;
    const QRect bar = b.scene.systemBar().toAlignedRect();
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (!bar.contains(x, y) && a.pixel(x, y) != b.image.pixel(x, y))
                return false;
        }
    }
    return true;
}

QPoint centre(const WidgetScene &scene, WidgetHotspot::Role role, const QString &target)
{
    for (const WidgetHotspot &hotspot : scene.hotspots()) {
        if (hotspot.role == role && hotspot.target == target)
            return placedAt + hotspot.rect.center().toPoint();
    }
    qWarning("no hotspot for %s", qPrintable(target));
    return {};
}

} // namespace

class TestWidgetLinks : public QObject
{
    Q_OBJECT

private:
    QProcess m_host;
    QProcess m_app;
    TrayHost m_trayHost;
    QByteArray m_appLog;

    bool appLogged(const QString &url)
    {
        m_appLog += m_app.readAllStandardError();
        return m_appLog.contains("Zandrit: URL empfangen: " + url.toUtf8() + "\n");
    }

private Q_SLOTS:
    void cleanup()
    {
        m_trayHost.stop();
        for (QProcess *process : {&m_host, &m_app}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    void clicksReachZandrit()
    {
        TestHome home;
        FakePrograms fakes;
        const QString handler = fakes.installRecorder(QStringLiteral("zandrit-url-recorder"));
        SchemeHandler::install(QStringLiteral("zandrit"), handler);

        // The application's own data: one command entry, the first tile of the widget.
        const QString appData = home.path() + QStringLiteral("/app-data");
        LaunchItem command;
        command.id = QUuid::fromString(service);
        command.name = QStringLiteral("Dienst starten");
        command.kind = LaunchKind::Terminal;
        command.command = QStringLiteral("echo aus-dem-widget");
        command.terminalAppPath = fakes.installTerminal(QStringLiteral("xterm"));
        TestHome::writeFile(appData + QStringLiteral("/Zandrit/items.json"),
                            StoreFile::encode({}, {command}));

        WidgetContainer::writeFeed(feed());
        const PlacedWidget placed = Placements::make(WidgetFamily::Large, placedAt);
        QVERIFY(Placements().save({placed}));
        const QRect area(placedAt, WidgetFamilies::size(WidgetFamily::Large));
        const auto snapshot = [&] {
            return Provider().snapshot(placed.configuration, WidgetFamily::Large);
        };

        m_host.setProgram(QStringLiteral(ZANDRIT_WIDGET_BINARY));
        m_host.start();
        QVERIFY(m_host.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(onTheBus(WidgetHostBus::serviceName()), 10000);

        // A tray shows Zandrit's menu, as on most desktops: without one Zandrit would open its
        // editor at the start, over the widget.
        m_trayHost.start();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), appData);
        m_app.setProcessEnvironment(environment);
        m_app.setProgram(QStringLiteral(ZANDRIT_BINARY));
        m_app.start();
        QVERIFY(m_app.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(onTheBus(QString::fromLatin1(BuildSettings::appId)), 20000);

        const ZandritEntry before = snapshot();
        QVERIFY(before.sectioned);
        QCOMPARE(before.chips.size(), 3);
        const Drawn shown = drawn(before);
        QTRY_VERIFY_WITH_TIMEOUT(sameOutsideBar(screenAt(area), shown), 10000);
        QVERIFY(screenAt(area).save(WidgetFixtures::artifact("widget-links-before.png")));

        // The tile: Zandrit receives its run URL and launches the command.
        clickAt(centre(shown.scene, WidgetHotspot::Role::Tile, service));
        QTRY_VERIFY_WITH_TIMEOUT(appLogged("zandrit://run/" + service), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(fakes.terminalRuns().size(), 1, 15000);
        QVERIFY(fakes.terminalRuns().first().script.contains("echo aus-dem-widget"));

        // A port of the status row and the more chip.
        clickAt(centre(shown.scene, WidgetHotspot::Role::Status, QStringLiteral("port/5432")));
        QTRY_VERIFY_WITH_TIMEOUT(appLogged(QStringLiteral("zandrit://open/port/5432")), 15000);
        clickAt(centre(shown.scene, WidgetHotspot::Role::More, QString()));
        QTRY_VERIFY_WITH_TIMEOUT(appLogged(QStringLiteral("zandrit://all")), 15000);
        // That opened the all-entries card at the pointer, over the widget, with the keyboard
        // focus. With no window manager here a click elsewhere does not take its focus, so
        // Escape closes it.
        QTRY_COMPARE_WITH_TIMEOUT(focusedProcess(), m_app.processId(), 10000);
        run(QStringLiteral("xdotool"), {"key", "Escape"});
        QTRY_VERIFY_WITH_TIMEOUT(focusedProcess() != m_app.processId(), 10000);
        // All of it went over the bus, none through the desktop's handler.
        QVERIFY(fakes.recordedArguments().isEmpty());

        // A chip: the filter file names the group, and the widget shows it at once.
        clickAt(centre(shown.scene, WidgetHotspot::Role::Chip, projects));
        QTRY_COMPARE_WITH_TIMEOUT(WidgetContainer::readFilter(), projects.toUtf8(), 10000);
        const ZandritEntry filtered = snapshot();
        QVERIFY(!filtered.sectioned);
        QCOMPARE(filtered.moreTarget, projects);
        const Drawn after = drawn(filtered);
        QVERIFY(!sameOutsideBar(shown.image, after));
        QTRY_VERIFY_WITH_TIMEOUT(sameOutsideBar(screenAt(area), after), 10000);
        QVERIFY(screenAt(area).save(WidgetFixtures::artifact("widget-links-filtered.png")));
        // The filtered more chip opens the panel of that group.
        clickAt(centre(after.scene, WidgetHotspot::Role::More, QString()));
        QTRY_VERIFY_WITH_TIMEOUT(appLogged("zandrit://all?group=" + projects), 15000);

        // Without Zandrit the desktop's handler gets the URL.
        m_app.terminate();
        QVERIFY(m_app.waitForFinished(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!onTheBus(QString::fromLatin1(BuildSettings::appId)), 10000);
        clickAt(centre(after.scene, WidgetHotspot::Role::Status, QStringLiteral("host/1")));
        QTRY_COMPARE_WITH_TIMEOUT(fakes.recordedArguments(),
                                  QList<QStringList>{{"zandrit://open/host/1"}}, 15000);
    }
};

QTEST_MAIN(TestWidgetLinks)
#include "tst_widget_links.moc"
