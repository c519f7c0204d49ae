// The whole road through the real programs under X11 and a session bus: `zandrit` writes the
// feed from its store and asks `zandrit-widget` to reload; an entry handed to Zandrit appears in
// the widget; a click on a tile goes through the desktop's handler of "zandrit" URLs back to the
// running application, which launches the entry. The widget window stays out of the taskbar,
// below other windows, can be dragged, and a second host leaves the first alone. Then the host
// program alone, fed by the test: only a reload request of the widget kind redraws it.

#include "buildsettings.h"
#include "common/uuidtext.h"
#include "core/store.h"
#include "core/storefile.h"
#include "shared/widgethostbus.h"
#include "shared/widgetshared.h"
#include "support/fakeprograms.h"
#include "support/schemehandler.h"
#include "support/testhome.h"
#include "support/traysession.h"
#include "support/widgetcontainer.h"
#include "widget/placements.h"
#include "widget/provider.h"
#include "widget/widgetsurface.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

using FeedBuilder::item;

namespace {

const QString tools = QStringLiteral("11111111-0000-0000-0000-000000000001");
const QString editor = QStringLiteral("AAAAAAAA-0000-0000-0000-00000000000A");
const QString notes = QStringLiteral("AAAAAAAA-0000-0000-0000-00000000000C");
const QString added = QStringLiteral("AAAAAAAA-0000-0000-0000-00000000000B");
const QPoint placedAt(40, 60);
const QSize largeSize(364, 382);

WidgetData firstFeed()
{
    WidgetData feed;
    feed.groups = {
        FeedBuilder::group(tools, QStringLiteral("Werkzeuge"), QStringLiteral("hammer"))};
    feed.items = {item(editor, QStringLiteral("Editor"), tools),
                  item(notes, QStringLiteral("Notizen"))};
    feed.status = FeedBuilder::onePort(8080, true);
    return feed;
}

WidgetData secondFeed()
{
    WidgetData feed = firstFeed();
    feed.items.prepend(item(added, QStringLiteral("Neuer Eintrag"), tools));
    return feed;
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void xdotool(const QString &arguments)
{
    run(QStringLiteral("xdotool"), arguments.split(u' '));
}

// What the screen shows where the widget was placed.
QImage screenAt(const QRect &rect)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// How the host draws `entry` in a widget of `family`, made here with the same view.
QImage drawn(const ZandritEntry &entry, WidgetFamily family = WidgetFamily::Large)
{
    WidgetSurface view;
    view.setEntry(entry, family);
    return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRect systemBar(const ZandritEntry &entry, WidgetFamily family = WidgetFamily::Large)
{
    WidgetSurface view;
    view.setEntry(entry, family);
    return view.scene().systemBar().toAlignedRect();
}

// Equal outside `ignored` (the system bar, whose free space may change in between).
bool sameOutside(const QImage &a, const QImage &b, const QRect &ignored)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (!ignored.contains(x, y) && a.pixel(x, y) != b.pixel(x, y))
                return false;
        }
    }
    return true;
}

QPoint tileCentre(const ZandritEntry &entry, const QString &itemId,
                  WidgetFamily family = WidgetFamily::Large)
{
    WidgetSurface view;
    view.setEntry(entry, family);
    for (const WidgetHotspot &hotspot : view.scene().hotspots()) {
        if (hotspot.role == WidgetHotspot::Role::Tile && hotspot.target == itemId)
            return hotspot.rect.center().toPoint();
    }
    qWarning("no tile for %s", qPrintable(itemId));
    return {};
}

bool onTheBus(const QString &name)
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(name);
}

bool hostOnTheBus()
{
    return onTheBus(WidgetHostBus::serviceName());
}

// The widget's window, once it is shown; empty when none shows up.
QString widgetWindow()
{
    QString window;
    (void)QTest::qWaitFor(
        [&] {
            window =
                run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^Zandrit$"});
            return !window.isEmpty();
        },
        10000);
    return window;
}

void clickAt(const QPoint &point)
{
    xdotool(QStringLiteral("mousemove %1 %2").arg(point.x()).arg(point.y()));
    xdotool(QStringLiteral("click 1"));
}

// The tile of the entry named `name`; an empty tile when there is none.
Tile tileNamed(const ZandritEntry &entry, const QString &name)
{
    for (const Tile &tile : entry.tiles) {
        if (tile.name == name)
            return tile;
    }
    return {};
}

QStringList tileNames(const ZandritEntry &entry)
{
    QStringList names;
    for (const Tile &tile : entry.tiles)
        names.append(tile.name);
    return names;
}

QString artifact(const QString &name)
{
    return qEnvironmentVariable("ZANDRIT_TEST_ARTIFACTS", QDir::tempPath()) + QLatin1Char('/')
           + name;
}

} // namespace

class TestWidgetHostRoad : public QObject
{
    Q_OBJECT

private:
    void startHost()
    {
        m_host.setProgram(QStringLiteral(ZANDRIT_WIDGET_BINARY));
        m_host.start();
        QVERIFY(m_host.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(hostOnTheBus(), 10000);
    }

    void startApp()
    {
        // A tray shows Zandrit's menu, as on most desktops: without one Zandrit would open its
        // editor at the start, over the widget.
        m_trayHost.start();
        m_app.setProgram(QStringLiteral(ZANDRIT_BINARY));
        m_app.start();
        QVERIFY(m_app.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(onTheBus(QString::fromLatin1(BuildSettings::appId)), 20000);
    }

    QProcess m_host;
    QProcess m_app;
    TrayHost m_trayHost;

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

    // The store holds a terminal entry; an application's desktop entry is handed to Zandrit by a
    // second start, as the desktop's "Open with" does. Both end up in the widget, and a click on
    // either tile launches it in the running application.
    void storeToWidgetToLaunch()
    {
        TestHome home;
        FakePrograms fakes;
        LaunchItem service;
        service.name = QStringLiteral("Dienst starten");
        service.kind = LaunchKind::Terminal;
        service.command = QStringLiteral("echo widget-road");
        service.terminalAppPath = fakes.installTerminal(QStringLiteral("xterm"));
        TestHome::writeFile(Store::defaultFilePath(), StoreFile::encode({}, {service}));
        const QString notepad = home.path() + QStringLiteral("/notizblock.desktop");
        TestHome::writeFile(notepad,
                            "[Desktop Entry]\nType=Application\nName=Notizblock\nExec="
                                + fakes.installRecorder(QStringLiteral("notizblock")).toUtf8()
                                + " --aus-dem-widget\n");
        const QString handler =
            SchemeHandler::install(QStringLiteral("zandrit"), QStringLiteral(ZANDRIT_BINARY),
                                   QStringLiteral("zandrit-under-test"));
        QCOMPARE(SchemeHandler::queryDefault(QStringLiteral("zandrit")), handler);
        const PlacedWidget placed = Placements::make(WidgetFamily::Large, placedAt);
        QVERIFY(Placements().save({placed}));
        const QRect area(placedAt, largeSize);
        const auto snapshot = [&] {
            return Provider().snapshot(placed.configuration, WidgetFamily::Large);
        };

        // The host runs first, with no feed yet: an empty widget.
        startHost();
        const QString window = widgetWindow();
        QVERIFY2(!window.isEmpty(), "the widget window shows");
        QVERIFY2(!window.contains(u'\n'), "one widget window");
        const ZandritEntry empty = snapshot();
        QVERIFY(empty.tiles.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(sameOutside(screenAt(area), drawn(empty), systemBar(empty)),
                                 10000);

        // The window: where it was placed, the large size, a utility window without frame, below
        // other windows and neither in the taskbar nor in the pager.
        const QString geometry = run(QStringLiteral("xwininfo"), {"-id", window});
        QVERIFY2(geometry.contains(QStringLiteral("Absolute upper-left X:  40")),
                 qPrintable(geometry));
        QVERIFY2(geometry.contains(QStringLiteral("Absolute upper-left Y:  60")),
                 qPrintable(geometry));
        QVERIFY2(geometry.contains(QStringLiteral("Width: 364")), qPrintable(geometry));
        QVERIFY2(geometry.contains(QStringLiteral("Height: 382")), qPrintable(geometry));
        const QString type = run(QStringLiteral("xprop"), {"-id", window, "_NET_WM_WINDOW_TYPE"});
        QVERIFY2(type.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_UTILITY")), qPrintable(type));
        const QString states = run(QStringLiteral("xprop"), {"-id", window, "_NET_WM_STATE"});
        for (const char *state :
             {"_NET_WM_STATE_BELOW", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
            QVERIFY2(states.contains(QLatin1String(state)), qPrintable(states));

        // At its start the application writes the feed of its store and asks for a reload.
        startApp();
        QTRY_COMPARE_WITH_TIMEOUT(tileNames(snapshot()), QStringList{service.name}, 20000);
        const ZandritEntry before = snapshot();
        QTRY_VERIFY_WITH_TIMEOUT(sameOutside(screenAt(area), drawn(before), systemBar(before)),
                                 10000);

        // A second start hands the desktop entry to the running application, which adds it.
        QProcess second;
        second.start(QStringLiteral(ZANDRIT_BINARY), {notepad});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(tileNames(snapshot()),
                                  (QStringList{service.name, QStringLiteral("Notizblock")}), 20000);
        const ZandritEntry after = snapshot();
        QVERIFY(!sameOutside(drawn(before), drawn(after), systemBar(after)));
        QTRY_VERIFY_WITH_TIMEOUT(sameOutside(screenAt(area), drawn(after), systemBar(after)),
                                 10000);
        QVERIFY(screenAt(area).save(artifact(QStringLiteral("widget-host-road.png"))));
        QCOMPARE(StoreFile::decode(TestHome::readFile(Store::defaultFilePath()))->items.size(), 2);

        // A click on the added application's tile starts it through its desktop entry.
        const QString notepadId = tileNamed(after, QStringLiteral("Notizblock")).id;
        QVERIFY(fakes.recordedArguments().isEmpty());
        clickAt(placedAt + tileCentre(after, notepadId));
        QTRY_COMPARE_WITH_TIMEOUT(fakes.recordedArguments(),
                                  QList<QStringList>{{"--aus-dem-widget"}}, 20000);

        // A click on the terminal entry's tile runs its command in the terminal.
        QVERIFY(fakes.terminalRuns().isEmpty());
        clickAt(placedAt + tileCentre(after, UuidText::format(service.id)));
        QTRY_COMPARE_WITH_TIMEOUT(fakes.terminalRuns().size(), 1, 20000);
        const FakePrograms::TerminalRun terminal = fakes.terminalRuns().first();
        QCOMPARE(terminal.argv.first(), QStringLiteral("xterm"));
        QVERIFY2(terminal.script.contains("echo widget-road"), terminal.script.constData());
        // The login shell of the script may say more before the command's own line.
        QVERIFY2(terminal.output.endsWith("widget-road\n"), terminal.output.constData());
        QCOMPARE(m_app.state(), QProcess::Running);

        // Dragging moves the widget and the host keeps the new place; it is no click.
        const QPoint grip = placedAt + QPoint(300, 200);
        xdotool(QStringLiteral("mousemove %1 %2").arg(grip.x()).arg(grip.y()));
        xdotool(QStringLiteral("mousedown 1"));
        xdotool(QStringLiteral("mousemove %1 %2").arg(grip.x() + 20).arg(grip.y() + 10));
        xdotool(QStringLiteral("mousemove %1 %2").arg(grip.x() + 60).arg(grip.y() + 30));
        xdotool(QStringLiteral("mouseup 1"));
        QTRY_COMPARE_WITH_TIMEOUT(Placements().load().first().position, placedAt + QPoint(60, 30),
                                  10000);
        QTRY_VERIFY_WITH_TIMEOUT(run(QStringLiteral("xwininfo"), {"-id", window})
                                     .contains(QStringLiteral("Absolute upper-left X:  100")),
                                 10000);
        QCOMPARE(fakes.recordedArguments().size(), 1);
        QCOMPARE(fakes.terminalRuns().size(), 1);

        // A second host says so and leaves; the first one stays.
        QProcess secondHost;
        secondHost.start(QStringLiteral(ZANDRIT_WIDGET_BINARY), {});
        QVERIFY(secondHost.waitForFinished(10000));
        QCOMPARE(secondHost.exitStatus(), QProcess::NormalExit);
        QCOMPARE(secondHost.exitCode(), 0);
        QVERIFY2(secondHost.readAllStandardError().contains("läuft bereits"), "message on stderr");
        QCOMPARE(m_host.state(), QProcess::Running);
        QVERIFY(hostOnTheBus());
        QCOMPARE(Placements().load().size(), 1);
    }

    // While widgets are placed, the host has an autostart entry of its own; the next session
    // starts it from there as a desktop session does (the entry's Exec line), and every widget
    // comes back where it was.
    void widgetsComeBackAtTheNextLogin()
    {
        TestHome home;
        WidgetContainer::writeFeed(firstFeed());
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint corner(screen.right() + 1 - 170 - 30, screen.bottom() + 1 - 170 - 30);
        QVERIFY(Placements().save({Placements::make(WidgetFamily::Large, placedAt),
                                   Placements::make(WidgetFamily::Small, corner)}));
        const auto placesShown = [] {
            QStringList places;
            const QString windows = run(QStringLiteral("xdotool"),
                                        {"search", "--onlyvisible", "--name", "^Zandrit$"});
            for (const QString &window : windows.split(u'\n', Qt::SkipEmptyParts)) {
                const QString info = run(QStringLiteral("xwininfo"), {"-id", window});
                QString x, y;
                for (const QString &line : info.split(u'\n')) {
                    if (line.contains(QStringLiteral("Absolute upper-left X:")))
                        x = line.section(u':', 1).trimmed();
                    if (line.contains(QStringLiteral("Absolute upper-left Y:")))
                        y = line.section(u':', 1).trimmed();
                }
                places << x + QLatin1Char(',') + y;
            }
            places.sort();
            return places;
        };
        QStringList expected{QStringLiteral("%1,%2").arg(placedAt.x()).arg(placedAt.y()),
                             QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())};
        expected.sort();

        startHost();
        QTRY_COMPARE_WITH_TIMEOUT(placesShown(), expected, 10000);
        const QString autostart = home.configHome()
                                  + QStringLiteral("/autostart/") + QLatin1String(BuildSettings::appId)
                                  + QStringLiteral(".Widget.desktop");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(autostart), 10000);

        // The session ends.
        m_host.terminate();
        QVERIFY(m_host.waitForFinished(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!hostOnTheBus(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(placesShown(), QStringList(), 10000);

        // The next one starts what its autostart entries name.
        const QString text = QString::fromUtf8(TestHome::readFile(autostart));
        QVERIFY2(text.startsWith(QStringLiteral("[Desktop Entry]\n")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\nType=Application\n")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("Hidden=true")), qPrintable(text));
        QString exec;
        for (const QString &line : text.split(u'\n')) {
            if (line.startsWith(QStringLiteral("Exec=")))
                exec = line.mid(5);
        }
        const QStringList command = QProcess::splitCommand(exec);
        QCOMPARE(command, QStringList{QFileInfo(QStringLiteral(ZANDRIT_WIDGET_BINARY)).canonicalFilePath()});
        m_host.setProgram(command.first());
        m_host.setArguments(command.mid(1));
        m_host.start();
        QVERIFY(m_host.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(hostOnTheBus(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(placesShown(), expected, 10000);
    }

    // The host program alone, with the test writing the feed and asking for reloads: the
    // application always asks right after it writes and only for the widget kind, so only here
    // can a changed feed without a request, or a request of another kind, be seen to change
    // nothing. A click opens the tile's run URL with the desktop's handler.
    void onlyTheWidgetKindRedraws()
    {
        TestHome home;
        FakePrograms fakes;
        const QString handler = fakes.installRecorder(QStringLiteral("zandrit-url-recorder"));
        const QString entry = SchemeHandler::install(QStringLiteral("zandrit"), handler);
        QCOMPARE(SchemeHandler::queryDefault(QStringLiteral("zandrit")), entry);

        WidgetContainer::writeFeed(firstFeed());
        const PlacedWidget placed = Placements::make(WidgetFamily::Large, placedAt);
        QVERIFY(Placements().save({placed}));
        startHost();
        QVERIFY2(!widgetWindow().isEmpty(), "the widget window shows");

        // The feed the test wrote is what the widget shows.
        const QRect area(placedAt, largeSize);
        const ZandritEntry before = Provider().snapshot(placed.configuration, WidgetFamily::Large);
        QCOMPARE(before.tiles.size(), 2);
        QVERIFY(before.sectioned);
        const QRect bar = systemBar(before);
        QVERIFY(bar.isValid());
        QTRY_VERIFY_WITH_TIMEOUT(sameOutside(screenAt(area), drawn(before), bar), 10000);

        // A changed feed alone changes nothing before the next reload; a reload request of
        // another kind neither.
        WidgetContainer::writeFeed(secondFeed());
        const ZandritEntry after = Provider().snapshot(placed.configuration, WidgetFamily::Large);
        QCOMPARE(after.tiles.first().name, QStringLiteral("Neuer Eintrag"));
        QVERIFY(!sameOutside(drawn(before), drawn(after), bar));
        const auto reload = [](const QString &kind) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                WidgetHostBus::serviceName(), WidgetHostBus::objectPath(),
                WidgetHostBus::interfaceName(), WidgetHostBus::reloadTimelinesMethod);
            call << kind;
            return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000).type();
        };
        QCOMPARE(reload(QStringLiteral("AndereArt")), QDBusMessage::ReplyMessage);
        QTest::qWait(300);
        QVERIFY(sameOutside(screenAt(area), drawn(before), bar));

        QCOMPARE(reload(QStringLiteral("ZandritWidget")), QDBusMessage::ReplyMessage);
        QTRY_VERIFY_WITH_TIMEOUT(sameOutside(screenAt(area), drawn(after), bar), 10000);
        QVERIFY(screenAt(area).save(artifact(QStringLiteral("widget-host-grouped.png"))));

        // A click on the new tile opens its run URL with the desktop's handler.
        QVERIFY(fakes.recordedArguments().isEmpty());
        clickAt(placedAt + tileCentre(after, added));
        QTRY_COMPARE_WITH_TIMEOUT(fakes.recordedArguments(),
                                  QList<QStringList>{{WidgetShared::runURL(added).toString()}},
                                  15000);
        QCOMPARE(WidgetShared::runURL(added).toString(), "zandrit://run/" + added);
    }
};

QTEST_MAIN(TestWidgetHostRoad)
#include "tst_widgethost_road.moc"
