// The all-entries card of the real `zandrit` under X11: "zandrit://all" handed over on the
// command line opens the card at the pointer with the keyboard focus; letters typed and Return
// (sent with xdotool, as from the keyboard) launch the right entry through a recording terminal,
// and the card is gone afterwards. The group form lists one group; Escape launches nothing.
// The card the program draws unseen after its start maps no window and takes no focus.

#include "buildsettings.h"
#include "support/fakeprograms.h"
#include "support/testhome.h"
#include "support/traysession.h"
#include "support/widgetfixtures.h"
#include "support/zandritprogram.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <xcb/xcb.h>

namespace {

const QString tools = QStringLiteral("7E57E57E-0000-4000-8000-0000000000A1");
const QSize cardSize(340, 460);

using ZandritProgram::program;

using ZandritProgram::instanceRuns;

// Runs a program to its end and gives its standard output; a failure fails the caller's check.
QString run(const QString &command, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess process;
    process.start(command, arguments);
    const bool ended = process.waitForFinished(20000);
    if (exitCode)
        *exitCode = ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString xdotool(const QStringList &arguments)
{
    return run(QStringLiteral("xdotool"), arguments);
}

// The mapped top-level windows of `pid` with the card's size, by their geometry.
QList<QPair<QString, QRect>> cards(qint64 pid)
{
    QList<QPair<QString, QRect>> found;
    const QStringList ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                     QStringLiteral("--pid"), QString::number(pid), QString()})
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &id : ids) {
        QHash<QString, int> values;
        const QString shell =
            xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
        for (const QString &line : shell.split(QLatin1Char('\n'))) {
            const QStringList pair = line.split(QLatin1Char('='));
            if (pair.size() == 2)
                values.insert(pair.first(), pair.last().toInt());
        }
        const QRect rect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                         values.value(QStringLiteral("WIDTH")),
                         values.value(QStringLiteral("HEIGHT")));
        if (rect.size() == cardSize)
            found.append({id, rect});
    }
    return found;
}

// A connection of its own to the X server that notes each window mapped on the screen from its
// making on, and lists the windows that are viewable now.
class MapWatch
{
public:
    MapWatch()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &events);
        sync();
    }
    ~MapWatch() { xcb_disconnect(m_connection); }
    MapWatch(const MapWatch &) = delete;
    MapWatch &operator=(const MapWatch &) = delete;

    // The windows mapped since the watch was made, in order.
    QList<quint32> mapped()
    {
        sync();
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
                m_mapped.append(reinterpret_cast<xcb_map_notify_event_t *>(event)->window);
            free(event);
        }
        return m_mapped;
    }

    // The top-level windows that are viewable now, but `except`.
    QList<quint32> viewable(quint32 except)
    {
        QList<quint32> found;
        xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
        if (!tree)
            return found;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr);
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE
                && children[i] != except)
                found.append(children[i]);
            free(attributes);
        }
        free(tree);
        return found;
    }

private:
    // A round trip: all that was sent has been handled and its events are here.
    void sync()
    {
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
    QList<quint32> m_mapped;
};

QJsonObject entry(const QString &id, const QString &name, const QString &terminal,
                  const QString &group = QString())
{
    QJsonObject item;
    item.insert(QStringLiteral("id"), id);
    item.insert(QStringLiteral("name"), name);
    item.insert(QStringLiteral("kind"), QStringLiteral("terminal"));
    item.insert(QStringLiteral("command"), QStringLiteral("echo launched-") + name);
    item.insert(QStringLiteral("terminalAppPath"), terminal);
    if (!group.isEmpty())
        item.insert(QStringLiteral("groupID"), group);
    return item;
}

} // namespace

class TestAllPanelProcess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs the desktop lane's bus");
        QVERIFY2(QFile::exists(program()), qPrintable(program()));
        const QString terminal = m_programs.installTerminal(QStringLiteral("xterm"));

        // Store order: Alpha, Gamma Dienst (Werkzeuge), Beta, Delta (Werkzeuge). The card lists
        // Alpha, Beta, then under "Werkzeuge" Gamma Dienst and Delta.
        QJsonObject group;
        group.insert(QStringLiteral("id"), tools);
        group.insert(QStringLiteral("name"), QStringLiteral("Werkzeuge"));
        group.insert(QStringLiteral("symbol"), QStringLiteral("hammer"));
        QJsonObject store;
        store.insert(QStringLiteral("version"), 2);
        store.insert(QStringLiteral("groups"), QJsonArray{group});
        store.insert(QStringLiteral("items"),
                     QJsonArray{entry(QStringLiteral("7E57E57E-0000-4000-8000-000000000001"),
                                      QStringLiteral("Alpha"), terminal),
                                entry(QStringLiteral("7E57E57E-0000-4000-8000-000000000002"),
                                      QStringLiteral("Gamma Dienst"), terminal, tools),
                                entry(QStringLiteral("7E57E57E-0000-4000-8000-000000000003"),
                                      QStringLiteral("Beta"), terminal),
                                entry(QStringLiteral("7E57E57E-0000-4000-8000-000000000004"),
                                      QStringLiteral("Delta"), terminal, tools)});
        TestHome::writeFile(qEnvironmentVariable("XDG_DATA_HOME")
                                + QStringLiteral("/Zandrit/items.json"),
                            QJsonDocument(store).toJson());
    }

    void cleanup() { stop(); }

    // Handed over to the running instance by a later start, as a desktop shortcut does it.
    void typeAndReturnLaunches()
    {
        startFirst({});
        xdotool({QStringLiteral("mousemove"), QStringLiteral("400"), QStringLiteral("300")});
        int exitCode = -1;
        run(program(), {QStringLiteral("zandrit://all")}, &exitCode);
        QCOMPARE(exitCode, 0);

        const auto [id, rect] = waitForCard();
        QVERIFY(!id.isEmpty());
        // Centred on the pointer, its top edge 20 points above it.
        QCOMPARE(rect, QRect(QPoint(400 - 170, 300 - 20), cardSize));
        QTRY_COMPARE(xdotool({QStringLiteral("getwindowfocus")}), id);
        QVERIFY(
            screen(rect).save(WidgetFixtures::artifact(QStringLiteral("allpanel-xvfb-open.png"))));

        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
                 QStringLiteral("gam")});
        QTest::qWait(300);
        QVERIFY(
            screen(rect).save(WidgetFixtures::artifact(QStringLiteral("allpanel-xvfb-typed.png"))));
        QCOMPARE(m_programs.terminalRuns().size(), 0);
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});

        QTRY_COMPARE_WITH_TIMEOUT(m_programs.terminalRuns().size(), 1, 10000);
        QVERIFY(m_programs.terminalRuns().first().script.contains("echo launched-Gamma Dienst"));
        QTRY_VERIFY(cards(m_app.processId()).isEmpty());
        QVERIFY(log().contains("Zandrit: URL empfangen: zandrit://all\n"));
    }

    // With a group only its entries are listed: Down then Return takes its second entry. The
    // card stays inside the screen at its lower right corner.
    void groupForm()
    {
        startFirst({});
        xdotool({QStringLiteral("mousemove"), QStringLiteral("1275"), QStringLiteral("1020")});
        const qsizetype before = m_programs.terminalRuns().size();
        int exitCode = -1;
        run(program(), {QStringLiteral("zandrit://all?group=") + tools}, &exitCode);
        QCOMPARE(exitCode, 0);

        const auto [id, rect] = waitForCard();
        QVERIFY(!id.isEmpty());
        const QRect screenRect = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(rect,
                 QRect(QPoint(screenRect.width() - 348, screenRect.height() - 468), cardSize));
        QTRY_COMPARE(xdotool({QStringLiteral("getwindowfocus")}), id);
        xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"),
                 QStringLiteral("Down"), QStringLiteral("Return")});
        QTRY_COMPARE_WITH_TIMEOUT(m_programs.terminalRuns().size(), before + 1, 10000);
        QVERIFY(m_programs.terminalRuns().last().script.contains("echo launched-Delta"));
        QTRY_VERIFY(cards(m_app.processId()).isEmpty());
    }

    // The first start handles its own "zandrit://all"; Escape closes the card unlaunched.
    void firstStartAndEscape()
    {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("640"), QStringLiteral("500")});
        const qsizetype before = m_programs.terminalRuns().size();
        startFirst({QStringLiteral("zandrit://all")});

        const auto [id, rect] = waitForCard();
        QVERIFY(!id.isEmpty());
        QCOMPARE(rect, QRect(QPoint(640 - 170, 500 - 20), cardSize));
        QTRY_COMPARE(xdotool({QStringLiteral("getwindowfocus")}), id);
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
                 QStringLiteral("be")});
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        QTRY_VERIFY(cards(m_app.processId()).isEmpty());
        QTest::qWait(500);
        QCOMPARE(m_programs.terminalRuns().size(), before);
        QCOMPARE(m_app.state(), QProcess::Running);
    }

    // The program draws one card unseen after its start (here after 300 ms instead of a
    // second): no window is mapped meanwhile, the window that has the keyboard focus keeps it,
    // and a later "zandrit://all" opens the card at the pointer with the focus as before.
    void unseenCardAtStart()
    {
        // With a tray to show the menu, as on most desktops (without one Zandrit opens its
        // editor at the start).
        TrayHost trayHost;
        trayHost.start();
        QLineEdit focused;
        focused.setGeometry(900, 100, 200, 30);
        focused.show();
        focused.activateWindow();
        const QString focusedId = QString::number(focused.winId());
        QTRY_COMPARE(xdotool({QStringLiteral("getwindowfocus")}), focusedId);
        MapWatch watch;
        // The tray host's strip.
        const QList<quint32> viewableBefore = watch.viewable(quint32(focused.winId()));

        startFirst({}, {{QStringLiteral("ZANDRIT_TEST_WARMUP_DELAY"), QStringLiteral("300")}});
        QTRY_VERIFY_WITH_TIMEOUT(log().contains("all-entries card drawn unseen in "), 15000);
        QCOMPARE(watch.mapped(), QList<quint32>());
        QCOMPARE(watch.viewable(quint32(focused.winId())), viewableBefore);
        QCOMPARE(xdotool({QStringLiteral("getwindowfocus")}), focusedId);
        QVERIFY(focused.hasFocus());

        xdotool({QStringLiteral("mousemove"), QStringLiteral("500"), QStringLiteral("400")});
        int exitCode = -1;
        run(program(), {QStringLiteral("zandrit://all")}, &exitCode);
        QCOMPARE(exitCode, 0);
        const auto [id, rect] = waitForCard();
        QVERIFY(!id.isEmpty());
        QCOMPARE(rect, QRect(QPoint(500 - 170, 400 - 20), cardSize));
        QTRY_COMPARE(xdotool({QStringLiteral("getwindowfocus")}), id);
        // The watch sees the card mapped now, once.
        QCOMPARE(watch.mapped(), QList<quint32>{id.toUInt()});
        QVERIFY(screen(rect).save(
            WidgetFixtures::artifact(QStringLiteral("allpanel-xvfb-after-unseen.png"))));
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        QTRY_VERIFY(cards(m_app.processId()).isEmpty());
    }

    // A card opened before that time: none is drawn unseen any more.
    void noUnseenCardAfterAnOpening()
    {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("640"), QStringLiteral("500")});
        startFirst({QStringLiteral("zandrit://all")},
                   {{QStringLiteral("ZANDRIT_TEST_WARMUP_DELAY"), QStringLiteral("300")}});
        const auto [id, rect] = waitForCard();
        QVERIFY(!id.isEmpty());
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        QTRY_VERIFY(cards(m_app.processId()).isEmpty());
        QTRY_VERIFY2_WITH_TIMEOUT(log().contains("no card drawn unseen: a card was opened before"),
                                  log().constData(), 15000);
        QVERIFY(!log().contains("all-entries card drawn unseen in "));
    }

private:
    // Starts the program as the first instance, with `environment` added to this one's; its
    // card's log lines are on.
    void startFirst(const QStringList &arguments,
                    const QList<QPair<QString, QString>> &environment = {})
    {
        QVERIFY(!instanceRuns());
        m_log.clear();
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert(QStringLiteral("QT_LOGGING_RULES"),
                         QStringLiteral("zandrit.allpanel.info=true"));
        for (const auto &[name, value] : environment)
            variables.insert(name, value);
        m_app.setProcessEnvironment(variables);
        m_app.start(program(), arguments);
        QVERIFY(m_app.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(instanceRuns(), 20000);
    }

    void stop()
    {
        if (m_app.state() == QProcess::NotRunning)
            return;
        m_app.terminate();
        if (!m_app.waitForFinished(10000))
            m_app.kill();
        QTRY_VERIFY(!instanceRuns());
    }

    QPair<QString, QRect> waitForCard()
    {
        QList<QPair<QString, QRect>> found;
        const bool shown = QTest::qWaitFor(
            [&] {
                found = cards(m_app.processId());
                return !found.isEmpty();
            },
            10000);
        if (!shown || found.size() != 1)
            return {};
        return found.first();
    }

    static QImage screen(const QRect &rect)
    {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
            .toImage();
    }

    QByteArray log()
    {
        m_log += m_app.readAllStandardError();
        return m_log;
    }

    FakePrograms m_programs;
    QProcess m_app;
    QByteArray m_log;
};

QTEST_MAIN(TestAllPanelProcess)
#include "tst_allpanel_process.moc"
