// Decoding the widget feed: the documents that fail as a whole and those that decode, with the
// values they decode to.

#include "support/widgetrecords.h"

#include <QTest>

using namespace WidgetRecords;

// A data-driven Qt test: QTest runs each slot once for every row its _data slot adds, and QFETCH
// reads that row's columns by name and type. Documents in documentsThatFail must give no data and
// an error. Those in documentsThatDecode must give data that sameData finds equal to the expected
// record.
class TestWidgetDecode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a feed text with a piece of the error text it must give. Only containment is
    // checked, so a row pins the path and phrase it is about without fixing the whole message. The
    // rows for empty and truncated text name no place.
    void documentsThatFail_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("place"); // part of the error text

        // Converts the piece from UTF-8 to a QString so it matches the column's type; the name
        // becomes the row's tag in the test output.
        const auto row = [](const char *name, const QByteArray &document, const char *place) {
            QTest::newRow(name) << document << QString::fromUtf8(place);
        };
        // Top level.
        row("groups missing", R"({"items":[]})", "\"groups\" is missing");
        // A required key given as null fails with the same message as a key left out.
        row("groups null", R"({"groups":null,"items":[]})", "\"groups\" is missing");
        row("items missing", R"({"groups":[]})", "\"items\" is missing");
        row("items null", R"({"groups":[],"items":null})", "\"items\" is missing");
        // A required key of the wrong type gets its own message, not the one for a missing key.
        row("groups an object", R"({"groups":{},"items":[]})", "\"groups\" is not an array");
        // The flags take only a boolean, so the text "true" is refused rather than read as one. A
        // null flag decodes, as a row of documentsThatDecode shows.
        row("showDisk as text", R"({"groups":[],"items":[],"showDisk":"true"})", "showDisk");
        row("showNetwork as number", R"({"groups":[],"items":[],"showNetwork":1})", "showNetwork");
        // The top level must be an object; an array fails before any key is looked at.
        row("top level an array", "[]", "expected an object");
        row("empty text", "", "");
        row("truncated", "{\"groups\":[],\"items\":[{\"id\":", "");
        // The byte \xfc cannot stand in UTF-8 text, so the whole document is refused and the error
        // names UTF-8.
        row("not UTF-8", "{\"groups\":[],\"items\":[{\"id\":\"A\",\"name\":\"M\xfcller\"}]}",
            "UTF-8");
        // Items.
        row("item without id", itemDocument(R"("name":"A")"), "items[0]: \"id\"");
        row("item name null", itemDocument(R"("id":"A","name":null)"), "items[0]: \"name\"");
        // Ids are texts; the number 7 is not turned into one.
        row("item id a number", itemDocument(R"("id":7,"name":"A")"), "\"id\"");
        row("isApp as text", itemDocument(R"("id":"A","name":"A","isApp":"yes")"), "\"isApp\"");
        row("isRunning as number", itemDocument(R"("id":"A","name":"A","isRunning":1)"),
            "\"isRunning\"");
        row("subtitle as number", itemDocument(R"("id":"A","name":"A","subtitle":3)"),
            "\"subtitle\"");
        row("groupID as bool", itemDocument(R"("id":"A","name":"A","groupID":false)"),
            "\"groupID\"");
        row("branch as array", itemDocument(R"("id":"A","name":"A","branch":[])"), "\"branch\"");
        // A count must be integral in value: 1.5 fails with its own message, while 3.0 and 1e2
        // decode, as the integral-notation row of documentsThatDecode shows.
        row("gitChanges 1.5", itemDocument(R"("id":"A","name":"A","gitChanges":1.5)"),
            "\"gitChanges\" is not an integer");
        row("gitAhead as text", itemDocument(R"("id":"A","name":"A","gitAhead":"2")"),
            "\"gitAhead\"");
        row("gitBehind as bool", itemDocument(R"("id":"A","name":"A","gitBehind":true)"),
            "\"gitBehind\"");
        // 9223372036854775808 is 2^63, one above the largest qint64 (9223372036854775807), so the
        // count does not fit and the document fails.
        row("gitChanges beyond 64 bits",
            itemDocument(R"("id":"A","name":"A","gitChanges":9223372036854775808)"),
            "\"gitChanges\"");
        // (Qt's parser stores integral numbers that round to -2^63 as that integer, so texts
        // up to 1024 below the range cannot be told from it; this one is well below.)
        row("gitAhead below 64 bits",
            itemDocument(R"("id":"A","name":"A","gitAhead":-9223372036854777856)"), "\"gitAhead\"");
        // A non-object in the items list fails at its index with the same phrase as a non-object
        // at the top level.
        row("item not an object", R"({"groups":[],"items":[3]})", "items[0]: expected an object");
        // The first item is valid and the second lacks its name. One bad record fails the whole
        // document, and the error gives the index of the bad one, 1.
        row("second item bad", R"({"groups":[],"items":[{"id":"A","name":"A"},{"id":"B"}]})",
            "items[1]");
        // Groups.
        row("group without symbol", R"({"groups":[{"id":"G","name":"Web"}],"items":[]})",
            "groups[0]: \"symbol\"");
        // As with items, a null required key of a group counts as missing.
        row("group symbol null", R"({"groups":[{"id":"G","name":"Web","symbol":null}],"items":[]})",
            "\"symbol\"");
        row("group name a number",
            R"({"groups":[{"id":"G","name":1,"symbol":"globe"}],"items":[]})", "\"name\"");
        // Status.
        row("status empty object", statusDocument(""), "status: \"ports\"");
        // Both ports and hosts are required in a status. With neither given, the row above shows
        // that ports is reported; with ports given, the missing hosts is reported. Errors inside
        // the status begin with status:.
        row("status without hosts", statusDocument(R"("ports":[])"), "status: \"hosts\"");
        row("status ports null", statusDocument(R"("ports":null,"hosts":[])"), "\"ports\"");
        // The status must be an object. Null decodes as if it were left out, but a text fails.
        row("status as text", R"({"groups":[],"items":[],"status":"on"})", "\"status\"");
        // tailscale is optional, but when given it must be a boolean.
        row("tailscale as text", statusDocument(R"("ports":[],"hosts":[],"tailscale":"true")"),
            "\"tailscale\"");
        // Each port needs both port and open; the error names the port's index within ports.
        row("port without open", statusDocument(R"("ports":[{"port":80}],"hosts":[])"),
            "ports[0]: \"open\"");
        // A port number is checked like a count: 8080.5 fails with the non-integer message, not a
        // type message.
        row("port number 8080.5",
            statusDocument(R"("ports":[{"port":8080.5,"open":true}],"hosts":[])"),
            "\"port\" is not an integer");
        row("port number as text",
            statusDocument(R"("ports":[{"port":"80","open":true}],"hosts":[])"), "\"port\"");
        row("port open null", statusDocument(R"("ports":[{"port":80,"open":null}],"hosts":[])"),
            "\"open\"");
        // A host needs ok as well as a name. url is optional, but it must be a text when present.
        row("host without ok", statusDocument(R"("ports":[],"hosts":[{"name":"nas"}])"),
            "hosts[0]: \"ok\"");
        row("host name null", statusDocument(R"("ports":[],"hosts":[{"name":null,"ok":true}])"),
            "\"name\"");
        row("host url a number",
            statusDocument(R"("ports":[],"hosts":[{"name":"n","ok":true,"url":5}])"), "\"url\"");
        // backup must be an object when given. All its fields are optional, as the
        // backup-without-fields row of documentsThatDecode shows.
        row("backup an array", statusDocument(R"("ports":[],"hosts":[],"backup":[])"),
            "\"backup\"");
        // Errors inside backup begin with backup:, and last must be a number.
        row("backup last as text",
            statusDocument(R"("ports":[],"hosts":[],"backup":{"last":"today"})"),
            "backup: \"last\"");
        row("backup running as text",
            statusDocument(R"("ports":[],"hosts":[],"backup":{"running":"no"})"), "\"running\"");
        // percent must be integral, although last takes fractions such as 1700000000.25.
        row("backup percent 50.5",
            statusDocument(R"("ports":[],"hosts":[],"backup":{"percent":50.5})"), "\"percent\"");
        // Text that is not JSON, although a lenient parser reads it.
        row("raw tab in a name", "{\"groups\":[],\"items\":[{\"id\":\"A\",\"name\":\"a\tb\"}]}",
            "control character in a string");
        // In the raw literal, \x41 stays a backslash, an x and two digits. JSON has no \x escape,
        // so the name is refused.
        row("unknown escape in a name", R"({"groups":[],"items":[{"id":"A","name":"\x41"}]})",
            "unknown escape");
        row("lone surrogate in a name", R"({"groups":[],"items":[{"id":"A","name":"\udc00"}]})",
            "low surrogate");
        // A JSON number needs a digit before the point, so .5 is refused at the point.
        row("count .5", R"({"groups":[],"items":[{"id":"A","name":"A","gitAhead":.5}]})",
            "unexpected character");
    }

    // Runs once per failing row: the result must be empty, the error must be filled in, and it
    // must contain the row's place. The actual error is the failure message, so a mismatch shows
    // what was said.
    void documentsThatFail()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, place);

        QString error;
        // decode reports failure by an empty result and writes the reason through the error
        // pointer.
        const auto data = WidgetData::decode(document, &error);
        QVERIFY2(!data, "the document should not decode");
        QVERIFY(!error.isEmpty());
        QVERIFY2(error.contains(place), qPrintable(error));
    }

    // Each row pairs a feed text with the record it must decode to. The record is built with the
    // WidgetRecords helpers, so each expectation sets only the fields the document gives.
    void documentsThatDecode_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<WidgetData>("expected");

        // With only the two required lists, the result equals a default WidgetData.
        QTest::newRow("only the two lists")
            << QByteArray(R"({"groups":[],"items":[]})") << WidgetData();
        // Null for status and the flags gives the same record as leaving them out.
        QTest::newRow("null status and flags") << QByteArray(
            R"({"groups":[],"items":[],"status":null,"showDisk":null,"showNetwork":null})")
                                               << WidgetData();

        // The expected id itemA must match the id text. An item with only its two required keys
        // takes makeItem's values for every other field.
        QTest::newRow("item with only id and name")
            << itemDocument(R"("id":"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE","name":"Dev")")
            << withItems({makeItem(itemA, QStringLiteral("Dev"))});

        // Every optional item key given as null decodes to the same item as one that leaves them
        // out.
        QTest::newRow("null optional item keys take defaults")
            << itemDocument(R"("id":"A","name":"B","isApp":null,"subtitle":null,
                 "groupID":null,"isRunning":null,"branch":null,"gitChanges":null,"gitAhead":null,
                 "gitBehind":null)")
            << withItems({makeItem(QStringLiteral("A"), QStringLiteral("B"))});

        // The escaped quotes in the text decode to plain quotes in the name.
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
                          "\"id\":\"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE\","
                          "\"name\":\"Web \\\"dev\\\"\","
                          "\"isApp\":true,\"subtitle\":\"~\\/dev\\/web\","
                          "\"groupID\":\"11111111-2222-3333-4444-555555555555\",\"isRunning\":true,"
                          "\"branch\":\"feature\\/\\u00e4-\u00df\","
                          "\"gitChanges\":3,\"gitAhead\":1,\"gitBehind\":2}]}")
            << withItems({full});

        // The qint64 limits must decode exactly. 2^53 + 1 would come out as 9007199254740992 if
        // the count passed through a double, so this row catches any such path.
        WidgetItem extreme = makeItem(QStringLiteral("A"), QStringLiteral("B"));
        extreme.gitChanges = int64Max;
        extreme.gitAhead = int64Min;
        extreme.gitBehind = 9007199254740993; // 2^53 + 1: no double holds it
        QTest::newRow("64-bit counts exact")
            << itemDocument(R"("id":"A","name":"B","gitChanges":9223372036854775807,
                 "gitAhead":-9223372036854775808,"gitBehind":9007199254740993)")
            << withItems({extreme});

        // 3.0 and 1e2 are integral in value and decode to 3 and 100; negative counts are allowed.
        WidgetItem integral = makeItem(QStringLiteral("A"), QStringLiteral("B"));
        integral.gitChanges = 3;
        integral.gitAhead = 100;
        integral.gitBehind = -4;
        QTest::newRow("integral numbers in other notations")
            << itemDocument(R"("id":"A","name":"B","gitChanges":3.0,"gitAhead":1e2,
                 "gitBehind":-4)")
            << withItems({integral});

        // Groups keep the order of the list, and their keys may come in any order. An empty name
        // is accepted, whereas a missing one is not.
        WidgetData groups;
        groups.groups = {WidgetGroup{groupA, QStringLiteral("Web"), QStringLiteral("globe")},
                         WidgetGroup{QStringLiteral("G2"), QString(), QStringLiteral("star")}};
        QTest::newRow("groups in order")
            << QByteArray(R"({"groups":[{"id":"11111111-2222-3333-4444-555555555555","name":"Web",
                 "symbol":"globe"},{"symbol":"star","name":"","id":"G2"}],"items":[]})")
            << groups;

        // A status with empty ports and hosts and nothing else decodes to a default WidgetStatus.
        QTest::newRow("empty status")
            << statusDocument(R"("ports":[],"hosts":[])") << withStatus(WidgetStatus());

        // The expected record is the empty status with tailscale set to false, so a false in the
        // text must land in that field.
        WidgetStatus tailscaleOff;
        tailscaleOff.tailscale = false;
        QTest::newRow("tailscale false stays false")
            << statusDocument(R"("ports":[],"hosts":[],"tailscale":false)")
            << withStatus(tailscaleOff);

        // An empty backup object decodes to a default-built Backup, since none of its fields is
        // required.
        WidgetStatus emptyBackup;
        emptyBackup.backup = WidgetStatus::Backup();
        QTest::newRow("backup without fields")
            << statusDocument(R"("ports":[],"hosts":[],"backup":{})") << withStatus(emptyBackup);

        // Null url, tailscale and backup fields decode like absent ones. The backup object itself
        // is still present and gives a default Backup.
        WidgetStatus nulls;
        nulls.hosts = {makeHost(QStringLiteral("nas"), false)};
        nulls.backup = WidgetStatus::Backup();
        QTest::newRow("null optional status keys") << statusDocument(R"("ports":[],"tailscale":null,
                 "hosts":[{"name":"nas","ok":false,"url":null}],
                 "backup":{"last":null,"running":null,"percent":null})")
                                                   << withStatus(nulls);

        // The text is pretty-printed with keys reordered at every level and the url's slashes
        // escaped as \/. It has a fractional last, an integral percent of 42, and both flags set.
        WidgetData everything;
        everything.items = {makeItem(QStringLiteral("A"), QStringLiteral("B"))};
        WidgetStatus status;
        status.ports = {WidgetStatus::Port{8080, true}, WidgetStatus::Port{5432, false}};
        status.tailscale = true;
        status.hosts = {makeHost(QStringLiteral("nas"), true, QStringLiteral("http://nas.local/")),
                        makeHost(QStringLiteral("pi"), false)};
        // makeBackup takes last, running and percent in that order, matching the text's
        // 1700000000.25, true and 42.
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

        // Unknown keys at every level, including inside status and backup, are skipped whatever
        // their value. Keys are case-sensitive, so IsApp with a text is an unknown key rather than
        // a faulty isApp.
        WidgetData unknown;
        unknown.groups = {
            WidgetGroup{QStringLiteral("G"), QStringLiteral("N"), QStringLiteral("s")}};
        unknown.items = {makeItem(QStringLiteral("A"), QStringLiteral("B"))};
        WidgetStatus unknownStatus;
        unknownStatus.ports = {WidgetStatus::Port{22, true}};
        unknownStatus.hosts = {makeHost(QStringLiteral("h"), true)};
        // The text's backup gives only running, so last and percent stay empty.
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

    // Runs once per decoding row. A refusal fails with decode's own error, and a mismatch prints
    // describe's account of the two records.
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
    void recordsDecodeOnTheirOwn()
    {
        QString error;
        // The record types also decode on their own from a JSON object, reporting through the same
        // error pointer.
        const auto port =
            WidgetStatus::Port::fromJson(QJsonObject{{"port", 443}, {"open", true}}, &error);
        QVERIFY2(port, qPrintable(error));
        QCOMPARE(*port, (WidgetStatus::Port{443, true}));

        // The third argument is the record's path. The error is that path, a colon and the fault,
        // exactly as compared below.
        const auto host = WidgetStatus::Host::fromJson(QJsonObject{{"name", "x"}}, &error,
                                                       QStringLiteral("hosts[4]"));
        QVERIFY(!host);
        QCOMPARE(error, QStringLiteral("hosts[4]: \"ok\" is missing"));

        // Given a JSON number instead of an object, a group is refused with the same phrase the
        // document decoder uses.
        const auto group = WidgetGroup::fromJson(QJsonValue(3), &error);
        QVERIFY(!group);
        QVERIFY(error.contains(QStringLiteral("expected an object")));
    }
};

// Runs the tests under a QCoreApplication without a GUI. The .moc include is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestWidgetDecode)
#include "tst_widgetdecode.moc"
