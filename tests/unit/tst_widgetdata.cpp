// The widget feed records: strict decoding, the exact encoding, equality, hashing, the git
// summary and the empty-status rule.

#include "shared/widgetdata.h"

#include "common/jsonwriter.h"

#include <QTest>
#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(WidgetData)
Q_DECLARE_METATYPE(WidgetItem)
Q_DECLARE_METATYPE(WidgetStatus)

namespace {

const QString itemA = QStringLiteral("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");
const QString groupA = QStringLiteral("11111111-2222-3333-4444-555555555555");
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
constexpr qint64 int64Min = std::numeric_limits<qint64>::min();

WidgetItem makeItem(const QString &id, const QString &name)
{
    WidgetItem item;
    item.id = id;
    item.name = name;
    return item;
}

WidgetItem referenceItem()
{
    WidgetItem item = makeItem(itemA, QStringLiteral("Dev"));
    item.subtitle = QStringLiteral("~/dev");
    item.groupID = groupA;
    item.gitChanges = 2;
    return item;
}

WidgetData withItems(const QList<WidgetItem> &items)
{
    WidgetData data;
    data.items = items;
    return data;
}

WidgetData withStatus(const WidgetStatus &status)
{
    WidgetData data;
    data.status = status;
    return data;
}

WidgetStatus::Backup makeBackup(std::optional<double> last, std::optional<bool> running,
                                std::optional<qint64> percent)
{
    WidgetStatus::Backup backup;
    backup.last = last;
    backup.running = running;
    backup.percent = percent;
    return backup;
}

WidgetStatus::Host makeHost(const QString &name, bool ok, std::optional<QString> url = {})
{
    return WidgetStatus::Host{name, ok, std::move(url)};
}

// The text without its line breaks and the blanks that follow each of them.
QByteArray oneLine(const char *text)
{
    QByteArray out;
    bool lineStart = false;
    for (const char *c = text; *c; ++c) {
        if (*c == '\n')
            lineStart = true;
        else if (!(lineStart && *c == ' ')) {
            lineStart = false;
            out += *c;
        }
    }
    return out;
}

QByteArray json(const QJsonObject &object)
{
    return JsonWriter::write(object, JsonWriter::Style::Compact).value_or("<not encodable>");
}

// WidgetData has no equality of its own; the feed's contents are compared field by field.
bool sameData(const WidgetData &a, const WidgetData &b)
{
    return a.groups == b.groups && a.items == b.items && a.status == b.status
           && a.showDisk == b.showDisk && a.showNetwork == b.showNetwork;
}

QByteArray describe(const WidgetData &actual, const WidgetData &expected)
{
    return "\n  actual:   " + json(actual.toJson()) + "\n  expected: " + json(expected.toJson());
}

} // namespace

class TestWidgetData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void documentsThatFail_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("place"); // part of the error text

        const auto row = [](const char *name, const QByteArray &document, const char *place) {
            QTest::newRow(name) << document << QString::fromUtf8(place);
        };
        // Top level.
        row("groups missing", R"({"items":[]})", "\"groups\" is missing");
        row("groups null", R"({"groups":null,"items":[]})", "\"groups\" is missing");
        row("items missing", R"({"groups":[]})", "\"items\" is missing");
        row("items null", R"({"groups":[],"items":null})", "\"items\" is missing");
        row("groups an object", R"({"groups":{},"items":[]})", "\"groups\" is not an array");
        row("showDisk as text", R"({"groups":[],"items":[],"showDisk":"true"})", "showDisk");
        row("showNetwork as number", R"({"groups":[],"items":[],"showNetwork":1})", "showNetwork");
        row("top level an array", "[]", "expected an object");
        row("empty text", "", "");
        row("truncated", "{\"groups\":[],\"items\":[{\"id\":", "");
        row("not UTF-8", "{\"groups\":[],\"items\":[{\"id\":\"A\",\"name\":\"M\xfcller\"}]}",
            "UTF-8");
        // Items.
        row("item without id", R"({"groups":[],"items":[{"name":"A"}]})", "items[0]: \"id\"");
        row("item name null", R"({"groups":[],"items":[{"id":"A","name":null}]})",
            "items[0]: \"name\"");
        row("item id a number", R"({"groups":[],"items":[{"id":7,"name":"A"}]})", "\"id\"");
        row("isApp as text", R"({"groups":[],"items":[{"id":"A","name":"A","isApp":"yes"}]})",
            "\"isApp\"");
        row("isRunning as number", R"({"groups":[],"items":[{"id":"A","name":"A","isRunning":1}]})",
            "\"isRunning\"");
        row("subtitle as number", R"({"groups":[],"items":[{"id":"A","name":"A","subtitle":3}]})",
            "\"subtitle\"");
        row("groupID as bool", R"({"groups":[],"items":[{"id":"A","name":"A","groupID":false}]})",
            "\"groupID\"");
        row("branch as array", R"({"groups":[],"items":[{"id":"A","name":"A","branch":[]}]})",
            "\"branch\"");
        row("gitChanges 1.5", R"({"groups":[],"items":[{"id":"A","name":"A","gitChanges":1.5}]})",
            "\"gitChanges\" is not an integer");
        row("gitAhead as text", R"({"groups":[],"items":[{"id":"A","name":"A","gitAhead":"2"}]})",
            "\"gitAhead\"");
        row("gitBehind as bool", R"({"groups":[],"items":[{"id":"A","name":"A","gitBehind":true}]})",
            "\"gitBehind\"");
        row("gitChanges beyond 64 bits",
            R"({"groups":[],"items":[{"id":"A","name":"A","gitChanges":9223372036854775808}]})",
            "\"gitChanges\"");
        // (Qt's parser stores integral numbers that round to -2^63 as that integer, so texts
        // up to 1024 below the range cannot be told from it; this one is well below.)
        row("gitAhead below 64 bits",
            R"({"groups":[],"items":[{"id":"A","name":"A","gitAhead":-9223372036854777856}]})",
            "\"gitAhead\"");
        row("item not an object", R"({"groups":[],"items":[3]})", "items[0]: expected an object");
        row("second item bad",
            R"({"groups":[],"items":[{"id":"A","name":"A"},{"id":"B"}]})", "items[1]");
        // Groups.
        row("group without symbol", R"({"groups":[{"id":"G","name":"Web"}],"items":[]})",
            "groups[0]: \"symbol\"");
        row("group symbol null",
            R"({"groups":[{"id":"G","name":"Web","symbol":null}],"items":[]})", "\"symbol\"");
        row("group name a number",
            R"({"groups":[{"id":"G","name":1,"symbol":"globe"}],"items":[]})", "\"name\"");
        // Status.
        row("status empty object", R"({"groups":[],"items":[],"status":{}})", "status: \"ports\"");
        row("status without hosts", R"({"groups":[],"items":[],"status":{"ports":[]}})",
            "status: \"hosts\"");
        row("status ports null",
            R"({"groups":[],"items":[],"status":{"ports":null,"hosts":[]}})", "\"ports\"");
        row("status as text", R"({"groups":[],"items":[],"status":"on"})", "\"status\"");
        row("tailscale as text",
            R"({"groups":[],"items":[],"status":{"ports":[],"hosts":[],"tailscale":"true"}})",
            "\"tailscale\"");
        row("port without open",
            R"({"groups":[],"items":[],"status":{"ports":[{"port":80}],"hosts":[]}})",
            "ports[0]: \"open\"");
        row("port number 8080.5",
            R"({"groups":[],"items":[],"status":{"ports":[{"port":8080.5,"open":true}],"hosts":[]}})",
            "\"port\" is not an integer");
        row("port number as text",
            R"({"groups":[],"items":[],"status":{"ports":[{"port":"80","open":true}],"hosts":[]}})",
            "\"port\"");
        row("port open null",
            R"({"groups":[],"items":[],"status":{"ports":[{"port":80,"open":null}],"hosts":[]}})",
            "\"open\"");
        row("host without ok",
            R"({"groups":[],"items":[],"status":{"ports":[],"hosts":[{"name":"nas"}]}})",
            "hosts[0]: \"ok\"");
        row("host name null",
            R"({"groups":[],"items":[],"status":{"ports":[],"hosts":[{"name":null,"ok":true}]}})",
            "\"name\"");
        row("host url a number",
            R"({"groups":[],"items":[],"status":{"ports":[],"hosts":[{"name":"n","ok":true,"url":5}]}})",
            "\"url\"");
        row("backup an array",
            R"({"groups":[],"items":[],"status":{"ports":[],"hosts":[],"backup":[]}})",
            "\"backup\"");
        row("backup last as text",
            R"({"groups":[],"items":[],"status":{"ports":[],"hosts":[],"backup":{"last":"today"}}})",
            "backup: \"last\"");
        row("backup running as text",
            R"({"groups":[],"items":[],"status":{"ports":[],"hosts":[],"backup":{"running":"no"}}})",
            "\"running\"");
        row("backup percent 50.5",
            R"({"groups":[],"items":[],"status":{"ports":[],"hosts":[],"backup":{"percent":50.5}}})",
            "\"percent\"");
    }

    void documentsThatFail()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, place);

        QString error;
        const auto data = WidgetData::decode(document, &error);
        QVERIFY2(!data, "the document should not decode");
        QVERIFY(!error.isEmpty());
        QVERIFY2(error.contains(place), qPrintable(error));
    }

    void documentsThatDecode_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<WidgetData>("expected");

        QTest::newRow("only the two lists") << QByteArray(R"({"groups":[],"items":[]})")
                                            << WidgetData();
        QTest::newRow("null status and flags")
            << QByteArray(R"({"groups":[],"items":[],"status":null,"showDisk":null,"showNetwork":null})")
            << WidgetData();

        QTest::newRow("item with only id and name")
            << QByteArray(R"({"groups":[],"items":[{"id":"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE","name":"Dev"}]})")
            << withItems({makeItem(itemA, QStringLiteral("Dev"))});

        QTest::newRow("null optional item keys take defaults")
            << QByteArray(R"({"groups":[],"items":[{"id":"A","name":"B","isApp":null,"subtitle":null,
                 "groupID":null,"isRunning":null,"branch":null,"gitChanges":null,"gitAhead":null,
                 "gitBehind":null}]})")
            << withItems({makeItem(QStringLiteral("A"), QStringLiteral("B"))});

        WidgetItem full = makeItem(itemA, QStringLiteral("Web \"dev\""));
        full.isApp = true;
        full.subtitle = QStringLiteral("~/dev/web");
        full.groupID = groupA;
        full.isRunning = true;
        full.branch = QStringLiteral("feature/ä-ß");
        full.gitChanges = 3;
        full.gitAhead = 1;
        full.gitBehind = 2;
        QTest::newRow("every item field, escaped slashes")
            << QByteArray("{\"groups\":[],\"items\":[{"
                          "\"id\":\"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE\",\"name\":\"Web \\\"dev\\\"\","
                          "\"isApp\":true,\"subtitle\":\"~\\/dev\\/web\","
                          "\"groupID\":\"11111111-2222-3333-4444-555555555555\",\"isRunning\":true,"
                          "\"branch\":\"feature\\/\\u00e4-\u00df\","
                          "\"gitChanges\":3,\"gitAhead\":1,\"gitBehind\":2}]}")
            << withItems({full});

        WidgetItem extreme = makeItem(QStringLiteral("A"), QStringLiteral("B"));
        extreme.gitChanges = int64Max;
        extreme.gitAhead = int64Min;
        extreme.gitBehind = 9007199254740993; // 2^53 + 1: no double holds it
        QTest::newRow("64-bit counts exact")
            << QByteArray(R"({"groups":[],"items":[{"id":"A","name":"B","gitChanges":9223372036854775807,
                 "gitAhead":-9223372036854775808,"gitBehind":9007199254740993}]})")
            << withItems({extreme});

        WidgetItem integral = makeItem(QStringLiteral("A"), QStringLiteral("B"));
        integral.gitChanges = 3;
        integral.gitAhead = 100;
        integral.gitBehind = -4;
        QTest::newRow("integral numbers in other notations")
            << QByteArray(R"({"groups":[],"items":[{"id":"A","name":"B","gitChanges":3.0,"gitAhead":1e2,
                 "gitBehind":-4}]})")
            << withItems({integral});

        WidgetData groups;
        groups.groups = {WidgetGroup{groupA, QStringLiteral("Web"), QStringLiteral("globe")},
                         WidgetGroup{QStringLiteral("G2"), QString(), QStringLiteral("star")}};
        QTest::newRow("groups in order")
            << QByteArray(R"({"groups":[{"id":"11111111-2222-3333-4444-555555555555","name":"Web",
                 "symbol":"globe"},{"symbol":"star","name":"","id":"G2"}],"items":[]})")
            << groups;

        QTest::newRow("empty status")
            << QByteArray(R"({"groups":[],"items":[],"status":{"ports":[],"hosts":[]}})")
            << withStatus(WidgetStatus());

        WidgetStatus tailscaleOff;
        tailscaleOff.tailscale = false;
        QTest::newRow("tailscale false stays false")
            << QByteArray(R"({"groups":[],"items":[],"status":{"ports":[],"hosts":[],"tailscale":false}})")
            << withStatus(tailscaleOff);

        WidgetStatus emptyBackup;
        emptyBackup.backup = WidgetStatus::Backup();
        QTest::newRow("backup without fields")
            << QByteArray(R"({"groups":[],"items":[],"status":{"ports":[],"hosts":[],"backup":{}}})")
            << withStatus(emptyBackup);

        WidgetStatus nulls;
        nulls.hosts = {makeHost(QStringLiteral("nas"), false)};
        nulls.backup = WidgetStatus::Backup();
        QTest::newRow("null optional status keys")
            << QByteArray(R"({"groups":[],"items":[],"status":{"ports":[],"tailscale":null,
                 "hosts":[{"name":"nas","ok":false,"url":null}],
                 "backup":{"last":null,"running":null,"percent":null}}})")
            << withStatus(nulls);

        WidgetData everything;
        everything.items = {makeItem(QStringLiteral("A"), QStringLiteral("B"))};
        WidgetStatus status;
        status.ports = {WidgetStatus::Port{8080, true}, WidgetStatus::Port{5432, false}};
        status.tailscale = true;
        status.hosts = {makeHost(QStringLiteral("nas"), true, QStringLiteral("http://nas.local/")),
                        makeHost(QStringLiteral("pi"), false)};
        status.backup = makeBackup(1700000000.25, true, 42);
        everything.status = status;
        everything.showDisk = false;
        everything.showNetwork = true;
        QTest::newRow("full status and flags, pretty and reordered")
            << QByteArray("{\n  \"showNetwork\" : true,\n  \"status\" : {\n    \"backup\" : "
                          "{\"percent\" : 42, \"running\" : true, \"last\" : 1700000000.25},\n"
                          "    \"hosts\" : [\n      {\"url\" : \"http:\\/\\/nas.local\\/\", "
                          "\"ok\" : true, \"name\" : \"nas\"},\n      {\"ok\" : false, \"name\" : "
                          "\"pi\"}\n    ],\n    \"tailscale\" : true,\n    \"ports\" : [{\"open\" "
                          ": true, \"port\" : 8080}, {\"port\" : 5432, \"open\" : false}]\n  },\n"
                          "  \"items\" : [{\"name\" : \"B\", \"id\" : \"A\"}],\n  \"showDisk\" : "
                          "false,\n  \"groups\" : []\n}\n")
            << everything;

        WidgetData unknown;
        unknown.groups = {WidgetGroup{QStringLiteral("G"), QStringLiteral("N"), QStringLiteral("s")}};
        unknown.items = {makeItem(QStringLiteral("A"), QStringLiteral("B"))};
        WidgetStatus unknownStatus;
        unknownStatus.ports = {WidgetStatus::Port{22, true}};
        unknownStatus.hosts = {makeHost(QStringLiteral("h"), true)};
        unknownStatus.backup = makeBackup(std::nullopt, false, std::nullopt);
        unknown.status = unknownStatus;
        QTest::newRow("unknown keys everywhere")
            << QByteArray(R"({"version":3,"extra":{"a":[1,null]},"groups":[{"id":"G","name":"N",
                 "symbol":"s","colour":"red"}],"items":[{"id":"A","name":"B","icon":"x.png",
                 "IsApp":"yes"}],"status":{"ports":[{"port":22,"open":true,"proto":"tcp"}],
                 "hosts":[{"name":"h","ok":true,"latency":3.5}],"backup":{"running":false,
                 "destination":null},"vpn":true},"theme":"dark"})")
            << unknown;
    }

    void documentsThatDecode()
    {
        QFETCH(QByteArray, document);
        QFETCH(WidgetData, expected);

        QString error;
        const auto data = WidgetData::decode(document, &error);
        QVERIFY2(data, qPrintable(error));
        QVERIFY2(sameData(*data, expected), describe(*data, expected).constData());
    }

    // Exact bytes: compact, sorted keys, "/" escaped, optional keys only when present.
    void encodings_data()
    {
        QTest::addColumn<WidgetData>("data");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("nothing") << WidgetData() << QByteArray(R"({"groups":[],"items":[]})");

        QTest::newRow("default item writes all ten keys")
            << withItems({WidgetItem()})
            << oneLine(R"({"groups":[],"items":[{"branch":"","gitAhead":0,"gitBehind":0,
                              "gitChanges":0,"groupID":"","id":"","isApp":false,"isRunning":false,
                              "name":"","subtitle":""}]})");

        WidgetItem full = makeItem(itemA, QStringLiteral("Web \"dev\""));
        full.isApp = true;
        full.subtitle = QStringLiteral("~/dev/web");
        full.groupID = groupA;
        full.isRunning = true;
        full.branch = QStringLiteral("feature/x");
        full.gitChanges = int64Max;
        full.gitAhead = int64Min;
        full.gitBehind = 9007199254740993;
        WidgetData fullData = withItems({full});
        fullData.groups = {WidgetGroup{groupA, QStringLiteral("A/B"), QStringLiteral("globe")}};
        QTest::newRow("every item field")
            << fullData
            << QByteArray("{\"groups\":[{\"id\":\"11111111-2222-3333-4444-555555555555\","
                          "\"name\":\"A\\/B\",\"symbol\":\"globe\"}],"
                          "\"items\":[{\"branch\":\"feature\\/x\","
                          "\"gitAhead\":-9223372036854775808,\"gitBehind\":9007199254740993,"
                          "\"gitChanges\":9223372036854775807,"
                          "\"groupID\":\"11111111-2222-3333-4444-555555555555\","
                          "\"id\":\"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE\",\"isApp\":true,"
                          "\"isRunning\":true,\"name\":\"Web \\\"dev\\\"\",\"subtitle\":\"~\\/dev\\/web\"}]}");

        WidgetStatus plain;
        plain.ports = {WidgetStatus::Port{8080, false}};
        plain.hosts = {makeHost(QStringLiteral("nas"), true)};
        QTest::newRow("status without tailscale and backup")
            << withStatus(plain)
            << oneLine(R"({"groups":[],"items":[],"status":{"hosts":[{"name":"nas","ok":true}],
                              "ports":[{"open":false,"port":8080}]}})");

        QTest::newRow("empty status when present")
            << withStatus(WidgetStatus())
            << QByteArray(R"({"groups":[],"items":[],"status":{"hosts":[],"ports":[]}})");

        WidgetStatus rich;
        rich.tailscale = false;
        rich.hosts = {makeHost(QStringLiteral("web"), false, QStringLiteral("https://example.org/a"))};
        rich.backup = makeBackup(1700000000.5, true, 7);
        WidgetData richData = withStatus(rich);
        richData.showDisk = true;
        richData.showNetwork = false;
        QTest::newRow("status with every key and both flags")
            << richData
            << QByteArray("{\"groups\":[],\"items\":[],\"showDisk\":true,\"showNetwork\":false,"
                          "\"status\":{\"backup\":{\"last\":1700000000.5,\"percent\":7,\"running\":true},"
                          "\"hosts\":[{\"name\":\"web\",\"ok\":false,"
                          "\"url\":\"https:\\/\\/example.org\\/a\"}],\"ports\":[],\"tailscale\":false}}");

        WidgetStatus bare;
        bare.backup = WidgetStatus::Backup();
        QTest::newRow("backup without fields")
            << withStatus(bare)
            << QByteArray(R"({"groups":[],"items":[],"status":{"backup":{},"hosts":[],"ports":[]}})");
    }

    void encodings()
    {
        QFETCH(WidgetData, data);
        QFETCH(QByteArray, expected);

        const auto encoded = data.encode();
        QVERIFY(encoded);
        QCOMPARE(*encoded, expected);
        // What was written reads back as the same feed.
        const auto decoded = WidgetData::decode(*encoded);
        QVERIFY(decoded);
        QVERIFY2(sameData(*decoded, data), describe(*decoded, data).constData());
    }

    void nonFiniteBackupTimeFailsEncoding_data()
    {
        QTest::addColumn<double>("last");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
    }

    void nonFiniteBackupTimeFailsEncoding()
    {
        QFETCH(double, last);
        WidgetStatus status;
        status.backup = makeBackup(last, true, std::nullopt);
        QVERIFY(!withStatus(status).encode());
        // Without the time the same feed encodes.
        status.backup->last.reset();
        QVERIFY(withStatus(status).encode());
    }

    void emptyStatusRule_data()
    {
        QTest::addColumn<WidgetStatus>("status");
        QTest::addColumn<bool>("empty");

        QTest::newRow("nothing") << WidgetStatus() << true;
        WidgetStatus status;
        status.tailscale = false;
        QTest::newRow("tailscale false") << status << false;
        status = WidgetStatus();
        status.tailscale = true;
        QTest::newRow("tailscale true") << status << false;
        status = WidgetStatus();
        status.backup = WidgetStatus::Backup();
        QTest::newRow("backup without fields") << status << false;
        status = WidgetStatus();
        status.ports = {WidgetStatus::Port{80, false}};
        QTest::newRow("one closed port") << status << false;
        status = WidgetStatus();
        status.hosts = {makeHost(QString(), false)};
        QTest::newRow("one host") << status << false;
    }

    void emptyStatusRule()
    {
        QFETCH(WidgetStatus, status);
        QFETCH(bool, empty);
        QCOMPARE(status.isEmpty(), empty);
    }

    void statusEquality_data()
    {
        QTest::addColumn<WidgetStatus>("a");
        QTest::addColumn<WidgetStatus>("b");
        QTest::addColumn<bool>("equal");

        WidgetStatus base;
        base.ports = {WidgetStatus::Port{8080, true}, WidgetStatus::Port{22, false}};
        base.tailscale = true;
        base.hosts = {makeHost(QStringLiteral("nas"), true, QStringLiteral("http://nas")),
                      makeHost(QStringLiteral("pi"), false, QStringLiteral("http://pi"))};
        base.backup = makeBackup(1700000000.5, false, std::nullopt);

        QTest::newRow("same") << base << base << true;
        QTest::newRow("two empty") << WidgetStatus() << WidgetStatus() << true;

        WidgetStatus other = base;
        std::swap(other.hosts[0], other.hosts[1]);
        QTest::newRow("hosts in another order") << base << other << false;
        other = base;
        std::swap(other.ports[0], other.ports[1]);
        QTest::newRow("ports in another order") << base << other << false;
        other = base;
        other.ports[1].open = true;
        QTest::newRow("port opened") << base << other << false;
        other = base;
        other.tailscale.reset();
        QTest::newRow("tailscale absent against true") << base << other << false;
        other = base;
        other.tailscale = false;
        QTest::newRow("tailscale false against true") << base << other << false;
        other = base;
        other.hosts[0].url.reset();
        QTest::newRow("url absent against present") << base << other << false;
        other = base;
        other.hosts[0].url = QString();
        QTest::newRow("url empty against present") << base << other << false;
        other = base;
        other.hosts[1].ok = true;
        QTest::newRow("host answered") << base << other << false;
        other = base;
        other.backup.reset();
        QTest::newRow("backup absent") << base << other << false;
        other = base;
        other.backup->percent = 0;
        QTest::newRow("percent 0 against absent") << base << other << false;
        other = base;
        other.backup->last = 1700000000.5000002;
        QTest::newRow("backup one step later") << base << other << false;
        other = base;
        other.backup->last = std::nextafter(1700000000.5, 0.0);
        QTest::newRow("backup one step earlier") << base << other << false;

        WidgetStatus zero = base;
        zero.backup->last = 0.0;
        WidgetStatus minusZero = base;
        minusZero.backup->last = -0.0;
        QTest::newRow("zero equals minus zero") << zero << minusZero << true;
        WidgetStatus nan = base;
        nan.backup->last = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("NaN equals nothing") << nan << nan << false;
    }

    void statusEquality()
    {
        QFETCH(WidgetStatus, a);
        QFETCH(WidgetStatus, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        QCOMPARE(b == a, equal);
        QCOMPARE(a != b, !equal);
    }

    // Every field takes part in equality and hashing.
    void itemEqualityAndHash_data()
    {
        QTest::addColumn<WidgetItem>("changed");

        const WidgetItem base = referenceItem();
        const auto changed = [&base](const char *field, auto change) {
            WidgetItem item = base;
            change(item);
            QTest::newRow(field) << item;
        };
        changed("id", [](WidgetItem &i) { i.id = groupA; });
        changed("name", [](WidgetItem &i) { i.name += QLatin1Char('x'); });
        changed("isApp", [](WidgetItem &i) { i.isApp = true; });
        changed("subtitle", [](WidgetItem &i) { i.subtitle = QStringLiteral("s"); });
        changed("groupID", [](WidgetItem &i) { i.groupID.clear(); });
        changed("isRunning", [](WidgetItem &i) { i.isRunning = true; });
        changed("branch", [](WidgetItem &i) { i.branch = QStringLiteral("main"); });
        changed("gitChanges", [](WidgetItem &i) { i.gitChanges = 0; });
        changed("gitAhead", [](WidgetItem &i) { i.gitAhead = 1; });
        changed("gitBehind", [](WidgetItem &i) { i.gitBehind = -1; });
        // The same texts in other fields make another item.
        changed("name and subtitle swapped", [](WidgetItem &i) { std::swap(i.name, i.subtitle); });
    }

    void itemEqualityAndHash()
    {
        QFETCH(WidgetItem, changed);

        const WidgetItem base = referenceItem();
        const WidgetItem copy = referenceItem();
        QVERIFY(copy == base);
        QCOMPARE(qHash(copy, 17), qHash(base, 17));
        QVERIFY(changed != base);
        QVERIFY(qHash(changed) != qHash(base));
        const QSet<WidgetItem> set{base, copy, changed};
        QCOMPARE(set.size(), 2);
    }

    void groupEqualityAndHash()
    {
        const WidgetGroup group{groupA, QStringLiteral("Web"), QStringLiteral("globe")};
        const WidgetGroup copy = group;
        QVERIFY(copy == group);
        QCOMPARE(qHash(copy, 5), qHash(group, 5));
        const QList<WidgetGroup> others{
            {itemA, group.name, group.symbol},
            {group.id, QStringLiteral("web"), group.symbol},
            {group.id, group.name, QStringLiteral("star")},
            // The same three texts in other fields are another group.
            {group.name, group.id, group.symbol},
        };
        for (const WidgetGroup &other : others) {
            QVERIFY(other != group);
            QVERIFY(qHash(other) != qHash(group));
        }
        const QSet<WidgetGroup> set{group, copy, others[0]};
        QCOMPARE(set.size(), 2);
    }

    void gitSummary_data()
    {
        QTest::addColumn<qint64>("changes");
        QTest::addColumn<qint64>("ahead");
        QTest::addColumn<qint64>("behind");
        QTest::addColumn<QString>("summary");

        QTest::newRow("all zero") << qint64(0) << qint64(0) << qint64(0) << QString();
        QTest::newRow("changes and ahead") << qint64(12) << qint64(1) << qint64(0)
                                           << QStringLiteral("\u25CF12 \u21911");
        QTest::newRow("only behind") << qint64(0) << qint64(0) << qint64(5)
                                     << QStringLiteral("\u21935");
        QTest::newRow("changes and behind") << qint64(3) << qint64(0) << qint64(2)
                                            << QStringLiteral("\u25CF3 \u21932");
        QTest::newRow("only ahead") << qint64(0) << qint64(1) << qint64(0)
                                    << QStringLiteral("\u21911");
        QTest::newRow("all three") << qint64(1) << qint64(1) << qint64(1)
                                   << QStringLiteral("\u25CF1 \u21911 \u21931");
        QTest::newRow("negative counts give no part") << qint64(-1) << int64Min << qint64(2)
                                                      << QStringLiteral("\u21932");
        QTest::newRow("no separators") << qint64(1234567) << int64Max << qint64(0)
                                       << QStringLiteral("\u25CF1234567 \u21919223372036854775807");
    }

    void gitSummary()
    {
        QFETCH(qint64, changes);
        QFETCH(qint64, ahead);
        QFETCH(qint64, behind);
        QFETCH(QString, summary);

        WidgetItem item = makeItem(itemA, QStringLiteral("Dev"));
        item.gitChanges = changes;
        item.gitAhead = ahead;
        item.gitBehind = behind;
        QCOMPARE(item.gitSummary(), summary);
        // The summary is derived, never part of the document.
        QVERIFY(!item.toJson().contains(QStringLiteral("gitSummary")));
    }

    void recordsDecodeOnTheirOwn()
    {
        QString error;
        const auto port = WidgetStatus::Port::fromJson(QJsonObject{{"port", 443}, {"open", true}},
                                                       &error);
        QVERIFY2(port, qPrintable(error));
        QCOMPARE(*port, (WidgetStatus::Port{443, true}));

        const auto host = WidgetStatus::Host::fromJson(QJsonObject{{"name", "x"}}, &error,
                                                       QStringLiteral("hosts[4]"));
        QVERIFY(!host);
        QCOMPARE(error, QStringLiteral("hosts[4]: \"ok\" is missing"));

        const auto group = WidgetGroup::fromJson(QJsonValue(3), &error);
        QVERIFY(!group);
        QVERIFY(error.contains(QStringLiteral("expected an object")));
    }
};

QTEST_GUILESS_MAIN(TestWidgetData)
#include "tst_widgetdata.moc"
