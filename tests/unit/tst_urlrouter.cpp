// The handling of opened files and "zandrit:" URLs: every URL form and its edge cases against
// the router, with actions that record what they were asked to do.

#include "app/urlrouter.h"

#include "common/uuidtext.h"
#include "support/capturinglog.h"

#include <QCoreApplication>
#include <QTest>

namespace {

const QString idA = QStringLiteral("AAAAAAAA-0000-4000-8000-000000000001");
const QString idB = QStringLiteral("BBBBBBBB-0000-4000-8000-000000000002");
const QString noEntry = QStringLiteral("CCCCCCCC-0000-4000-8000-000000000003");
const QString someGroup = QStringLiteral("DDDDDDDD-0000-4000-8000-000000000004");

LaunchItem entry(const QString &name, const QString &id)
{
    LaunchItem item;
    item.name = name;
    item.id = *UuidText::parse(id);
    return item;
}

// Records each action as one line; "run" names the entry, so the first of equal ids shows.
class RecordingActions final : public UrlActions
{
public:
    void addFiles(const QList<QUrl> &files) override
    {
        QStringList texts;
        for (const QUrl &url : files)
            texts.append(url.toString());
        done.append(QStringLiteral("add ") + texts.join(QLatin1Char(' ')));
    }
    QList<LaunchItem> items() const override { return entries; }
    void launch(const LaunchItem &item) override
    {
        done.append(QStringLiteral("run ") + item.name);
    }
    void showAllPanel(const std::optional<QUuid> &groupID) override
    {
        done.append(groupID ? QStringLiteral("panel ") + UuidText::format(*groupID)
                            : QStringLiteral("panel"));
    }
    QList<int> ports() const override { return configuredPorts; }
    QList<StatusSettings::Host> hosts() const override { return configuredHosts; }
    void handlePortClick(int port) override
    {
        done.append(QStringLiteral("port ") + QString::number(port));
    }
    void openUrl(const QUrl &url) override { done.append(QStringLiteral("url ") + url.toString()); }
    void openVolumes() override { done.append(QStringLiteral("volumes")); }
    void openSettingsPage(const QString &page) override
    {
        done.append(QStringLiteral("settings ") + page);
    }

    QStringList done;
    QList<LaunchItem> entries{entry(QStringLiteral("A"), idA), entry(QStringLiteral("B"), idB),
                              entry(QStringLiteral("A again"), idA)};
    QList<int> configuredPorts;
    QList<StatusSettings::Host> configuredHosts;
};

// Runs the tasks queued on the main thread, also those that queue further tasks.
void runQueuedTasks()
{
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
}

QList<StatusSettings::Host> hostsOf(int count)
{
    QList<StatusSettings::Host> hosts;
    for (int i = 0; i < count; ++i)
        hosts.append({QStringLiteral("Host %1").arg(i),
                      QUrl(QStringLiteral("https://h%1.example/").arg(i))});
    return hosts;
}

} // namespace

using Ports = QList<int>;
Q_DECLARE_METATYPE(Ports)

class TestUrlRouter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // `atOnce`: done before open() returns; `later`: done by the tasks it queued; `logged`: the
    // URL text of each log line, in order.
    void open_data()
    {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<Ports>("ports");
        QTest::addColumn<int>("hosts");
        QTest::addColumn<QStringList>("atOnce");
        QTest::addColumn<QStringList>("later");
        QTest::addColumn<QStringList>("logged");

        const QString run = QStringLiteral("zandrit://run/");
        const QStringList none;
        auto row = [&](const char *name, const QStringList &urls, const QStringList &atOnce,
                       const QStringList &later, const QStringList &logged, const Ports &ports = {},
                       int hosts = 0) {
            QTest::newRow(name) << urls << ports << hosts << atOnce << later << logged;
        };

        // Files first, in one request, then the URLs of the scheme in order.
        row("two files and a run URL",
            {QStringLiteral("file:///tmp/a"), run + idA, QStringLiteral("file:///tmp/b%20c")},
            {QStringLiteral("add file:///tmp/a file:///tmp/b c"), QStringLiteral("run A")}, none,
            {run + idA});
        row("only URLs of the scheme add nothing", {run + idB}, {QStringLiteral("run B")}, none,
            {run + idB});
        row("only files are not logged", {QStringLiteral("file:///srv/x")},
            {QStringLiteral("add file:///srv/x")}, none, none);

        // run
        row("run takes the first entry with the id", {run + idA}, {QStringLiteral("run A")}, none,
            {run + idA});
        row("run with a lower-case id", {run + idB.toLower()}, {QStringLiteral("run B")}, none,
            {run + idB.toLower()});
        row("run reads the last path component", {run + QStringLiteral("x/") + idB},
            {QStringLiteral("run B")}, none, {run + QStringLiteral("x/") + idB});
        row("run with a trailing slash", {run + idB + QLatin1Char('/')}, {QStringLiteral("run B")},
            none, {run + idB + QLatin1Char('/')});
        row("run with the id of no entry", {run + noEntry}, none, none, {run + noEntry});
        row("run with text that is no id", {run + QStringLiteral("entry")}, none, none,
            {run + QStringLiteral("entry")});
        row("run with a braced id", {run + QStringLiteral("%7B") + idA + QStringLiteral("%7D")},
            none, none, {run + QStringLiteral("%7B") + idA + QStringLiteral("%7D")});
        row("run with an id and more", {run + idA + QStringLiteral("0")}, none, none,
            {run + idA + QStringLiteral("0")});
        row("run without a path", {QStringLiteral("zandrit://run")}, none, none,
            {QStringLiteral("zandrit://run")});

        // all
        const QString all = QStringLiteral("zandrit://all");
        row("all without a query", {all}, none, {QStringLiteral("panel")}, {all});
        row("all with group but no value", {all + QStringLiteral("?group")}, none,
            {QStringLiteral("panel")}, {all + QStringLiteral("?group")});
        row("all with an empty group", {all + QStringLiteral("?group=")}, none,
            {QStringLiteral("panel")}, {all + QStringLiteral("?group=")});
        row("all with a group that is no id", {all + QStringLiteral("?group=web")}, none,
            {QStringLiteral("panel")}, {all + QStringLiteral("?group=web")});
        row("all with the id of no group", {all + QStringLiteral("?group=") + someGroup}, none,
            {QStringLiteral("panel ") + someGroup}, {all + QStringLiteral("?group=") + someGroup});
        row("all takes the first group item",
            {all + QStringLiteral("?group=web&group=") + someGroup}, none,
            {QStringLiteral("panel")}, {all + QStringLiteral("?group=web&group=") + someGroup});
        row("all skips other items", {all + QStringLiteral("?x=1&group=") + someGroup.toLower()},
            none, {QStringLiteral("panel ") + someGroup},
            {all + QStringLiteral("?x=1&group=") + someGroup.toLower()});
        row("all compares the item name exactly", {all + QStringLiteral("?Group=") + someGroup},
            none, {QStringLiteral("panel")}, {all + QStringLiteral("?Group=") + someGroup});

        // open/port
        const QString port = QStringLiteral("zandrit://open/port/");
        row("port not configured", {port + QStringLiteral("3000")}, none, none,
            {port + QStringLiteral("3000")}, Ports{8080});
        row("port configured", {port + QStringLiteral("3000")}, none, {QStringLiteral("port 3000")},
            {port + QStringLiteral("3000")}, Ports{8080, 3000});
        row("port with a plus sign", {port + QStringLiteral("+3000")}, none,
            {QStringLiteral("port 3000")}, {port + QStringLiteral("+3000")}, Ports{3000});
        row("port with leading zeros", {port + QStringLiteral("003000")}, none,
            {QStringLiteral("port 3000")}, {port + QStringLiteral("003000")}, Ports{3000});
        row("port with a trailing letter", {port + QStringLiteral("3000x")}, none, none,
            {port + QStringLiteral("3000x")}, Ports{3000});
        row("port with a blank", {port + QStringLiteral("%203000")}, none, none,
            {port + QStringLiteral("%203000")}, Ports{3000});
        row("port in hexadecimal", {port + QStringLiteral("0xBB8")}, none, none,
            {port + QStringLiteral("0xBB8")}, Ports{3000});
        row("port beyond the integer range", {port + QString(40, QLatin1Char('9'))}, none, none,
            {port + QString(40, QLatin1Char('9'))}, Ports{3000});
        row("port and more parts", {port + QStringLiteral("3000/x")}, none, none,
            {port + QStringLiteral("3000/x")}, Ports{3000});
        row("port without a number", {QStringLiteral("zandrit://open/port")}, none, none,
            {QStringLiteral("zandrit://open/port")}, Ports{3000});

        // open/host
        const QString host = QStringLiteral("zandrit://open/host/");
        row("host 0 without hosts", {host + QStringLiteral("0")}, none, none,
            {host + QStringLiteral("0")});
        row("host 0", {host + QStringLiteral("0")}, none,
            {QStringLiteral("url https://h0.example/")}, {host + QStringLiteral("0")}, {}, 2);
        row("host 1 with a plus sign", {host + QStringLiteral("+1")}, none,
            {QStringLiteral("url https://h1.example/")}, {host + QStringLiteral("+1")}, {}, 2);
        row("host index at the count", {host + QStringLiteral("2")}, none, none,
            {host + QStringLiteral("2")}, {}, 2);
        row("host index -1", {host + QStringLiteral("-1")}, none, none,
            {host + QStringLiteral("-1")}, {}, 2);
        row("host index x", {host + QStringLiteral("x")}, none, none, {host + QStringLiteral("x")},
            {}, 2);

        // open/<system target>
        const QString open = QStringLiteral("zandrit://open");
        row("disks", {open + QStringLiteral("/disks")}, none, {QStringLiteral("volumes")},
            {open + QStringLiteral("/disks")});
        row("network", {open + QStringLiteral("/network")}, none,
            {QStringLiteral("settings network")}, {open + QStringLiteral("/network")});
        row("timemachine", {open + QStringLiteral("/timemachine")}, none,
            {QStringLiteral("settings timemachine")}, {open + QStringLiteral("/timemachine")});
        row("disks and another part", {open + QStringLiteral("/disks/x")}, none, none,
            {open + QStringLiteral("/disks/x")});
        row("a system target in capitals", {open + QStringLiteral("/Disks")}, none, none,
            {open + QStringLiteral("/Disks")});
        row("an unknown system target", {open + QStringLiteral("/printers")}, none, none,
            {open + QStringLiteral("/printers")});
        row("open without parts", {open}, none, none, {open});

        // Other schemes and hosts, and hostile text.
        row("another scheme is skipped unlogged",
            {QStringLiteral("https://example.org/run/") + idA, QStringLiteral("mailto:a@b.c")},
            none, none, none);
        row("an unknown host is only logged", {QStringLiteral("zandrit://launch/") + idA}, none,
            none, {QStringLiteral("zandrit://launch/") + idA});
        row("no host is only logged", {QStringLiteral("zandrit:run/") + idA}, none, none,
            {QStringLiteral("zandrit:run/") + idA});
        row("percent signs are kept in the log", {run + QStringLiteral("%25s%25n%25@")}, none, none,
            {run + QStringLiteral("%25s%25n%25@")});
        row("a lone percent sign", {run + QStringLiteral("%")}, none, none,
            {run + QStringLiteral("%")});
        row("a very long URL", {run + QString(100000, QLatin1Char('A'))}, none, none,
            {run + QString(100000, QLatin1Char('A'))});

        // Scheme and host are compared on the text as received: nothing is lowercased,
        // decoded or mapped before, and the log line shows the URL unchanged.
        row("the scheme in capitals is skipped unlogged",
            {QStringLiteral("ZANDRIT://run/") + idA, QStringLiteral("Zandrit://run/") + idA}, none,
            none, none);
        row("a scheme with a blank is skipped unlogged", {QStringLiteral(" zandrit://run/") + idA},
            none, none, none);
        const QStringList otherHosts = {
            QStringLiteral("zandrit://RUN/") + idA,
            QStringLiteral("zandrit://\uFF52\uFF55\uFF4E/") + idA, // full-width letters
            QStringLiteral("zandrit://r%75n/") + idA,
            QStringLiteral("zandrit://ru\u00ADn/") + idA, // a soft hyphen
            QStringLiteral("zandrit://ALL"),
            QStringLiteral("zandrit://Open/disks"),
        };
        row("other spellings of a host are only logged", otherHosts, none, none, otherHosts);
        row("an encoded slash stays inside its path part", {run + QStringLiteral("x%2F") + idA},
            none, none, {run + QStringLiteral("x%2F") + idA});
        row("path parts are decoded one by one", {run + QStringLiteral("x/%42") + idB.mid(1)},
            {QStringLiteral("run B")}, none, {run + QStringLiteral("x/%42") + idB.mid(1)});
        row("query and fragment are not part of the path",
            {run + idA + QStringLiteral("?x=1"), run + idB + QStringLiteral("#y")},
            {QStringLiteral("run A"), QStringLiteral("run B")}, none,
            {run + idA + QStringLiteral("?x=1"), run + idB + QStringLiteral("#y")});
        row("user and port are not part of the host", {QStringLiteral("zandrit://me@run:1/") + idA},
            {QStringLiteral("run A")}, none, {QStringLiteral("zandrit://me@run:1/") + idA});
        row("the log shows broken escapes as received", {all + QStringLiteral("?group=%zz&x=%41")},
            none, {QStringLiteral("panel")}, {all + QStringLiteral("?group=%zz&x=%41")});
        row("query items are decoded", {all + QStringLiteral("?gr%6Fup=") + someGroup}, none,
            {QStringLiteral("panel ") + someGroup},
            {all + QStringLiteral("?gr%6Fup=") + someGroup});

        // "run" acts inside the call, "all" and "open" after it, each in order.
        row("run at once, all and open later",
            {all, run + idB, open + QStringLiteral("/disks"),
             all + QStringLiteral("?group=") + someGroup},
            {QStringLiteral("run B")},
            {QStringLiteral("panel"), QStringLiteral("volumes"),
             QStringLiteral("panel ") + someGroup},
            {all, run + idB, open + QStringLiteral("/disks"),
             all + QStringLiteral("?group=") + someGroup});
    }

    void open()
    {
        QFETCH(QStringList, urls);
        QFETCH(Ports, ports);
        QFETCH(int, hosts);
        QFETCH(QStringList, atOnce);
        QFETCH(QStringList, later);
        QFETCH(QStringList, logged);

        CapturingLog log;
        RecordingActions actions;
        actions.configuredPorts = ports;
        actions.configuredHosts = hostsOf(hosts);
        UrlRouter router(actions);

        router.open(urls);
        QCOMPARE(actions.done, atOnce);
        actions.done.clear();
        runQueuedTasks();
        QCOMPARE(actions.done, later);

        QStringList expectedLines;
        for (const QString &url : logged)
            expectedLines.append(QStringLiteral("Zandrit: URL empfangen: ") + url);
        QCOMPARE(log.lines, expectedLines);
    }

    // The status settings are read when the queued task runs, not when the URL arrives.
    void openReadsSettingsWhenItsTaskRuns()
    {
        CapturingLog log;
        RecordingActions actions;
        UrlRouter router(actions);
        router.open(
            {QStringLiteral("zandrit://open/port/3000"), QStringLiteral("zandrit://open/host/0")});
        actions.configuredPorts = {3000};
        actions.configuredHosts = hostsOf(1);
        runQueuedTasks();
        QCOMPARE(actions.done, QStringList({QStringLiteral("url https://h0.example/"),
                                            QStringLiteral("port 3000")}));
    }

    // Tasks still queued when the router is gone do nothing.
    void queuedTasksDieWithTheRouter()
    {
        CapturingLog log;
        RecordingActions actions;
        {
            UrlRouter router(actions);
            router.open({QStringLiteral("zandrit://all")});
        }
        runQueuedTasks();
        QVERIFY(actions.done.isEmpty());
    }

    void parseDecimal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value"); // -99 stands for nothing

        QTest::newRow("digits") << "8080" << 8080;
        QTest::newRow("plus") << "+22" << 22;
        QTest::newRow("minus") << "-1" << -1;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("leading zeros") << "0080" << 80;
        QTest::newRow("int max") << "2147483647" << 2147483647;
        QTest::newRow("int min") << "-2147483648" << int(-2147483648LL);
        QTest::newRow("beyond int max") << "2147483648" << -99;
        QTest::newRow("empty") << "" << -99;
        QTest::newRow("sign alone") << "+" << -99;
        QTest::newRow("two signs") << "+-1" << -99;
        QTest::newRow("leading blank") << " 80" << -99;
        QTest::newRow("trailing blank") << "80 " << -99;
        QTest::newRow("decimal point") << "80.0" << -99;
        QTest::newRow("exponent") << "8e1" << -99;
        QTest::newRow("hexadecimal") << "0x50" << -99;
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("٨٠") << -99;
        QTest::newRow("full-width digits") << QString::fromUtf8("８０") << -99;
        QTest::newRow("digit grouping") << "8.080" << -99;
    }

    void parseDecimal()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        const std::optional<int> parsed = UrlRouter::parseDecimal(text);
        if (value == -99)
            QVERIFY2(!parsed, qPrintable(QString::number(parsed.value_or(0))));
        else
            QCOMPARE(parsed, std::optional<int>(value));
    }
};

QTEST_GUILESS_MAIN(TestUrlRouter)
#include "tst_urlrouter.moc"
