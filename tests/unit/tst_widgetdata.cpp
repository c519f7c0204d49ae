// The widget feed records: the exact encoding, equality, hashing, the git summary and the
// empty-status rule.

#include "support/widgetrecords.h"

#include <QTest>
#include <cmath>

using namespace WidgetRecords;

namespace {

// Builds one fixed item whose fields are all set to values that each mutation in
// itemEqualityAndHash_data moves away from. For example, gitChanges is 2 so the row setting it to
// 0 differs, and groupID is set so clearing it differs.
WidgetItem referenceItem()
{
    WidgetItem item = makeItem(itemA, QStringLiteral("Dev"));
    item.subtitle = QStringLiteral("~/dev");
    item.groupID = groupA;
    item.gitChanges = 2;
    return item;
}

} // namespace

class TestWidgetData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encodings_data()
    {
        QTest::addColumn<WidgetData>("data");
        QTest::addColumn<QByteArray>("expected");

        // An empty feed still writes the groups and items arrays but no status, showDisk or
        // showNetwork keys, so those keys appear only when set.
        QTest::newRow("nothing") << WidgetData() << QByteArray(R"({"groups":[],"items":[]})");

        // A default-constructed item writes every key, with empty strings, zeros and false, never
        // dropping defaults. Keys come out in alphabetical order.
        QTest::newRow("default item writes all ten keys")
            << withItems({WidgetItem()})
            << oneLine(itemDocument(R"("branch":"","gitAhead":0,"gitBehind":0,
                              "gitChanges":0,"groupID":"","id":"","isApp":false,"isRunning":false,
                              "name":"","subtitle":"")"));

        WidgetItem full = makeItem(itemA, QStringLiteral("Web \"dev\""));
        full.isApp = true;
        full.subtitle = QStringLiteral("~/dev/web");
        full.groupID = groupA;
        full.isRunning = true;
        full.branch = QStringLiteral("feature/x");
        // The extremes of the 64-bit range must come out digit for digit.
        full.gitChanges = int64Max;
        full.gitAhead = int64Min;
        // This is 2^53 + 1, which a double cannot hold exactly. Seeing the last digit 3 in the
        // output proves the count is written as an integer and not passed through a double.
        full.gitBehind = 9007199254740993;
        WidgetData fullData = withItems({full});
        // The slash in the group name checks that '/' is written escaped as "\/", as in every
        // string of the expected bytes below.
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
                          "\"isRunning\":true,\"name\":\"Web \\\"dev\\\"\","
                          "\"subtitle\":\"~\\/dev\\/web\"}]}");

        // Tailscale and backup are left unset, so their keys must be absent from the status
        // object. A host made without a url writes no url key.
        WidgetStatus plain;
        plain.ports = {WidgetStatus::Port{8080, false}};
        plain.hosts = {makeHost(QStringLiteral("nas"), true)};
        QTest::newRow("status without tailscale and backup")
            << withStatus(plain) << oneLine(statusDocument(R"("hosts":[{"name":"nas","ok":true}],
                              "ports":[{"open":false,"port":8080}])"));

        // A status that holds nothing is still written as an object with empty hosts and ports
        // when the feed carries it, unlike a feed with no status at all.
        QTest::newRow("empty status when present")
            << withStatus(WidgetStatus()) << statusDocument(R"("hosts":[],"ports":[])");

        WidgetStatus rich;
        rich.tailscale = false;
        rich.hosts = {
            makeHost(QStringLiteral("web"), false, QStringLiteral("https://example.org/a"))};
        // The fractional time 1700000000.5 must be written and read back exactly, and percent 7
        // must appear beside it.
        rich.backup = makeBackup(1700000000.5, true, 7);
        WidgetData richData = withStatus(rich);
        // showNetwork is written as false rather than dropped, so it is the flag being set, not
        // its value, that puts the key in the document.
        richData.showDisk = true;
        richData.showNetwork = false;
        QTest::newRow("status with every key and both flags")
            << richData
            << QByteArray("{\"groups\":[],\"items\":[],\"showDisk\":true,\"showNetwork\":false,"
                          "\"status\":{"
                          "\"backup\":{\"last\":1700000000.5,\"percent\":7,\"running\":true},"
                          "\"hosts\":[{\"name\":\"web\",\"ok\":false,"
                          "\"url\":\"https:\\/\\/example.org\\/a\"}],"
                          "\"ports\":[],\"tailscale\":false}}");

        WidgetStatus bare;
        bare.backup = WidgetStatus::Backup();
        // A backup with no fields set writes an empty object rather than being omitted.
        QTest::newRow("backup without fields")
            << withStatus(bare) << statusDocument(R"("backup":{},"hosts":[],"ports":[])");
    }

    void encodings()
    {
        QFETCH(WidgetData, data);
        QFETCH(QByteArray, expected);

        // encode yields an optional-like result that is empty when encoding fails, so it is
        // checked before being dereferenced.
        const auto encoded = data.encode();
        QVERIFY(encoded);
        QCOMPARE(*encoded, expected);
        // What was written reads back as the same feed.
        const auto decoded = WidgetData::decode(*encoded);
        // The decoded feed is compared field by field with sameData. describe supplies the failure
        // message that shows where the two differ.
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

    // A NaN or infinite backup time cannot be encoded, so the whole feed fails to encode. Clearing
    // only that time on the same status then succeeds, which ties the failure to the time alone.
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

    // isEmpty holds only when every part is absent or empty. Any present value, even tailscale
    // false, a backup with no fields, a closed port or a host with an empty name, makes the status
    // non-empty.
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

        // The base status sets every part with distinct values, so each row below can change
        // exactly one thing and expect inequality.
        WidgetStatus base;
        base.ports = {WidgetStatus::Port{8080, true}, WidgetStatus::Port{22, false}};
        base.tailscale = true;
        base.hosts = {makeHost(QStringLiteral("nas"), true, QStringLiteral("http://nas")),
                      makeHost(QStringLiteral("pi"), false, QStringLiteral("http://pi"))};
        base.backup = makeBackup(1700000000.5, false, std::nullopt);

        QTest::newRow("same") << base << base << true;
        QTest::newRow("two empty") << WidgetStatus() << WidgetStatus() << true;

        WidgetStatus other = base;
        // Host and port lists compare in order, so swapping two entries gives a different status.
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
        // Absent and present-but-empty are distinct: a url reset to nothing differs from an empty
        // url, and both differ from the original.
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
        // The base backup has no percent, so percent 0 is a change, not a default.
        QTest::newRow("percent 0 against absent") << base << other << false;
        other = base;
        // Near 1.7e9 a double's step is about 2.4e-7, so this literal rounds to the double just
        // above 1700000000.5. Equality is exact with no tolerance.
        other.backup->last = 1700000000.5000002;
        QTest::newRow("backup one step later") << base << other << false;
        other = base;
        // nextafter toward 0.0 gives the double just below 1700000000.5.
        other.backup->last = std::nextafter(1700000000.5, 0.0);
        QTest::newRow("backup one step earlier") << base << other << false;

        WidgetStatus zero = base;
        zero.backup->last = 0.0;
        WidgetStatus minusZero = base;
        minusZero.backup->last = -0.0;
        // Times compare with ordinary double equality, not bit patterns, so 0.0 and -0.0 are
        // equal.
        QTest::newRow("zero equals minus zero") << zero << minusZero << true;
        WidgetStatus nan = base;
        nan.backup->last = std::numeric_limits<double>::quiet_NaN();
        // Under that same rule a status with a NaN time is unequal even to itself.
        QTest::newRow("NaN equals nothing") << nan << nan << false;
    }

    void statusEquality()
    {
        QFETCH(WidgetStatus, a);
        QFETCH(WidgetStatus, b);
        QFETCH(bool, equal);
        // Checking both orders and != catches an asymmetric operator or one that disagrees with
        // ==.
        QCOMPARE(a == b, equal);
        QCOMPARE(b == a, equal);
        QCOMPARE(a != b, !equal);
    }

    // Every field takes part in equality and hashing.
    void itemEqualityAndHash_data()
    {
        QTest::addColumn<WidgetItem>("changed");

        const WidgetItem base = referenceItem();
        // Copies the base, applies the change and adds a row named after the field.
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
        // Two separately built reference items must be equal and hash alike under the same seed,
        // here 17.
        QVERIFY(copy == base);
        QCOMPARE(qHash(copy, 17), qHash(base, 17));
        QVERIFY(changed != base);
        // Requires these particular changes not to collide with the base under the default seed, a
        // stronger claim than equality alone needs.
        QVERIFY(qHash(changed) != qHash(base));
        // base and copy collapse to one entry, so the set holds two items.
        const QSet<WidgetItem> set{base, copy, changed};
        QCOMPARE(set.size(), 2);
    }

    void groupEqualityAndHash()
    {
        const WidgetGroup group{groupA, QStringLiteral("Web"), QStringLiteral("globe")};
        const WidgetGroup copy = group;
        QVERIFY(copy == group);
        QCOMPARE(qHash(copy, 5), qHash(group, 5));
        // Each entry differs from group in one field, except the last, which keeps the same three
        // texts but places them in other fields.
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
        // group and copy merge into one entry, leaving two.
        const QSet<WidgetGroup> set{group, copy, others[0]};
        QCOMPARE(set.size(), 2);
    }

    void gitSummary_data()
    {
        QTest::addColumn<qint64>("changes");
        QTest::addColumn<qint64>("ahead");
        QTest::addColumn<qint64>("behind");
        QTest::addColumn<QString>("summary");

        // With no counts above zero the summary is an empty string.
        QTest::newRow("all zero") << qint64(0) << qint64(0) << qint64(0) << QString();
        // Each part is a mark followed by its number. Parts come in the order changes, ahead,
        // behind, joined by single spaces, and a zero count gives no part.
        QTest::newRow("changes and ahead")
            << qint64(12) << qint64(1) << qint64(0) << QStringLiteral("\u25CF12 \u21911");
        QTest::newRow("only behind")
            << qint64(0) << qint64(0) << qint64(5) << QStringLiteral("\u21935");
        QTest::newRow("changes and behind")
            << qint64(3) << qint64(0) << qint64(2) << QStringLiteral("\u25CF3 \u21932");
        QTest::newRow("only ahead")
            << qint64(0) << qint64(1) << qint64(0) << QStringLiteral("\u21911");
        QTest::newRow("all three")
            << qint64(1) << qint64(1) << qint64(1) << QStringLiteral("\u25CF1 \u21911 \u21931");
        // Counts below zero, down to the smallest 64-bit value, are dropped like zero.
        QTest::newRow("negative counts give no part")
            << qint64(-1) << int64Min << qint64(2) << QStringLiteral("\u21932");
        // Numbers are written without grouping separators, up to the largest 64-bit value.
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
};

// Runs the tests with a core application only, so no GUI is needed.
QTEST_GUILESS_MAIN(TestWidgetData)
#include "tst_widgetdata.moc"
