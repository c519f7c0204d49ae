// The whole road through the real widget host program under X11 and a session bus: the feed a
// test writes appears in the widget; after the feed changes and the application's reload
// request comes over the bus the widget shows the new entry; clicking its tile opens its run URL
// through the desktop's handler of "zandrit" URLs; the widget can be dragged; a second host
// leaves the first alone. At its end the real application launches the clicked entry.

#include "buildsettings.h"
#include "common/uuidtext.h"
#include "core/store.h"
#include "core/storefile.h"
#include "shared/widgethostbus.h"
#include "shared/widgetshared.h"
#include "support/fakeprograms.h"
#include "support/schemehandler.h"
#include "support/testhome.h"
#include "support/widgetcontainer.h"
#include "widget/placeholderview.h"
#include "widget/placements.h"
#include "widget/provider.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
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
    PlaceholderView view;
    view.setEntry(entry, family);
    return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRect systemBar(const ZandritEntry &entry, WidgetFamily family = WidgetFamily::Large)
{
    PlaceholderView view;
    view.setEntry(entry, family);
    for (const PlaceholderRegion &region : view.regions()) {
        if (region.kind == PlaceholderRegion::Kind::System)
            return region.rect;
    }
    return {};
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
    PlaceholderView view;
    view.setEntry(entry, family);
    for (const PlaceholderRegion &region : view.regions()) {
        if (region.kind == PlaceholderRegion::Kind::Tile && region.target == itemId)
            return region.rect.center();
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

    QProcess m_host;
    QProcess m_app;

private Q_SLOTS:
    void cleanup()
    {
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

    void feedToWidgetToLaunch()
    {
        TestHome home;
        FakePrograms fakes;
        const QString handler = fakes.installRecorder(QStringLiteral("zandrit-url-recorder"));
        const QString entry = SchemeHandler::install(QStringLiteral("zandrit"), handler);
        QCOMPARE(SchemeHandler::queryDefault(QStringLiteral("zandrit")), entry);

        WidgetContainer::writeFeed(firstFeed());
        PlacedWidget placed = Placements::make(WidgetFamily::Large, placedAt);
        QVERIFY(Placements().save({placed}));

        startHost();

        // The window: where it was placed, the large size, below other windows, a utility
        // window without frame.
        QString window;
        QTRY_VERIFY_WITH_TIMEOUT(!(window = run(QStringLiteral("xdotool"),
                                                {"search", "--onlyvisible", "--name", "^Zandrit$"}))
                                      .isEmpty(),
                                 10000);
        QVERIFY2(!window.contains(u'\n'), "one widget window");
        const QString geometry = run(QStringLiteral("xwininfo"), {"-id", window});
        QVERIFY2(geometry.contains(QStringLiteral("Absolute upper-left X:  40")),
                 qPrintable(geometry));
        QVERIFY2(geometry.contains(QStringLiteral("Absolute upper-left Y:  60")),
                 qPrintable(geometry));
        QVERIFY2(geometry.contains(QStringLiteral("Width: 364")), qPrintable(geometry));
        QVERIFY2(geometry.contains(QStringLiteral("Height: 382")), qPrintable(geometry));
        const QString properties =
            run(QStringLiteral("xprop"), {"-id", window, "_NET_WM_STATE", "_NET_WM_WINDOW_TYPE"});
        QVERIFY2(properties.contains(QStringLiteral("_NET_WM_STATE_BELOW")),
                 qPrintable(properties));
        QVERIFY2(properties.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_UTILITY")),
                 qPrintable(properties));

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
        QVERIFY(screenAt(area).save(artifact(QStringLiteral("widget-host-large.png"))));

        // A click on the new tile opens its run URL with the desktop's handler.
        QVERIFY(fakes.recordedArguments().isEmpty());
        const QPoint tile = placedAt + tileCentre(after, added);
        xdotool(QStringLiteral("mousemove %1 %2").arg(tile.x()).arg(tile.y()));
        xdotool(QStringLiteral("click 1"));
        QTRY_COMPARE_WITH_TIMEOUT(fakes.recordedArguments(),
                                  QList<QStringList>{{WidgetShared::runURL(added).toString()}},
                                  15000);
        QCOMPARE(WidgetShared::runURL(added).toString(), "zandrit://run/" + added);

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

        // A second host says so and leaves; the first one stays.
        QProcess second;
        second.start(QStringLiteral(ZANDRIT_WIDGET_BINARY), {});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(second.readAllStandardError().contains("läuft bereits"), "message on stderr");
        QCOMPARE(m_host.state(), QProcess::Running);
        QVERIFY(hostOnTheBus());
        QCOMPARE(Placements().load().size(), 1);
    }

    // The same road to its end: the desktop hands the tile's URL to the running application,
    // which launches the entry in its terminal.
    void tileLaunchesTheEntryInZandrit()
    {
        TestHome home;
        FakePrograms fakes;
        LaunchItem launched;
        launched.name = QStringLiteral("Dienst starten");
        launched.kind = LaunchKind::Terminal;
        launched.command = QStringLiteral("echo widget-road");
        launched.terminalAppPath = fakes.installTerminal(QStringLiteral("xterm"));
        TestHome::writeFile(Store::defaultFilePath(), StoreFile::encode({}, {launched}));
        SchemeHandler::install(QStringLiteral("zandrit"), QStringLiteral(ZANDRIT_BINARY),
                               QStringLiteral("zandrit-under-test"));

        m_app.start(QStringLiteral(ZANDRIT_BINARY), {});
        QVERIFY(m_app.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(onTheBus(QString::fromLatin1(BuildSettings::appId)), 20000);

        // The feed as the application's feed writer makes it from that store.
        const QString id = UuidText::format(launched.id);
        WidgetData feed;
        feed.items = {item(id, launched.name)};
        WidgetContainer::writeFeed(feed);
        const PlacedWidget placed = Placements::make(WidgetFamily::Medium, placedAt);
        QVERIFY(Placements().save({placed}));
        startHost();

        const ZandritEntry entry = Provider().snapshot(placed.configuration, WidgetFamily::Medium);
        const QRect area(placedAt, QSize(364, 170));
        QTRY_VERIFY_WITH_TIMEOUT(sameOutside(screenAt(area), drawn(entry, WidgetFamily::Medium),
                                             systemBar(entry, WidgetFamily::Medium)),
                                 10000);
        QVERIFY(screenAt(area).save(artifact(QStringLiteral("widget-host-medium.png"))));

        const QPoint tile = placedAt + tileCentre(entry, id, WidgetFamily::Medium);
        xdotool(QStringLiteral("mousemove %1 %2").arg(tile.x()).arg(tile.y()));
        xdotool(QStringLiteral("click 1"));
        QTRY_COMPARE_WITH_TIMEOUT(fakes.terminalRuns().size(), 1, 20000);
        const FakePrograms::TerminalRun run = fakes.terminalRuns().first();
        QCOMPARE(run.argv.first(), QStringLiteral("xterm"));
        QVERIFY2(run.script.contains("echo widget-road"), run.script.constData());
        // The login shell of the script may say more before the command's own line.
        QVERIFY2(run.output.endsWith("widget-road\n"), run.output.constData());
        QCOMPARE(m_app.state(), QProcess::Running);
    }
};

QTEST_MAIN(TestWidgetHostRoad)
#include "tst_widgethost_road.moc"
