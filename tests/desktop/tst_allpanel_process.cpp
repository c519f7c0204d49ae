// The all-entries card of the real `zandrit` under X11: "zandrit://all" handed over on the
// command line opens the card at the pointer with the keyboard focus; letters typed and Return
// (sent with xdotool, as from the keyboard) launch the right entry through a recording terminal,
// and the card is gone afterwards. The group form lists one group; Escape launches nothing.

#include "buildsettings.h"
#include "support/fakeprograms.h"
#include "support/testhome.h"
#include "support/widgetfixtures.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QTest>

namespace {

const QString tools = QStringLiteral("7E57E57E-0000-4000-8000-0000000000A1");
const QSize cardSize(340, 460);

QString program()
{
    return qEnvironmentVariable("ZANDRIT_BINARY_DIR") + QStringLiteral("/src/app/zandrit");
}

bool instanceRuns()
{
    return QDBusConnection::sessionBus()
        .interface()
        ->isServiceRegistered(QString::fromLatin1(BuildSettings::appId))
        .value();
}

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

private:
    void startFirst(const QStringList &arguments)
    {
        QVERIFY(!instanceRuns());
        m_log.clear();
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
