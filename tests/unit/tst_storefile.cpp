// The store file format: what reads, what fails, and the exact bytes written.

#include "core/storefile.h"

#include "common/uuidtext.h"
#include "support/testhome.h"

#include <QTest>

namespace {

const QString groupA = QStringLiteral("11111111-2222-3333-4444-555555555555");
const QString itemA = QStringLiteral("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");

QUuid uuid(const QString &text)
{
    return *UuidText::parse(text);
}

} // namespace

class TestStoreFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("layout"); // 0: unreadable
        QTest::addColumn<int>("groups");
        QTest::addColumn<int>("items");

        QTest::newRow("layout 2") << QByteArray(
            R"({"version":2,"groups":[{"id":"11111111-2222-3333-4444-555555555555",
               "name":"Web","symbol":"globe"}],"items":[{"id":"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE",
               "name":"Site","kind":"file","filePath":"\/srv\/site"}]})")
                                  << 2 << 1 << 1;
        QTest::newRow("layout 1") << QByteArray(R"([{"name":"A"},{"name":"B","kind":"file"}])") << 1
                                  << 0 << 2;
        QTest::newRow("empty array is layout 1") << QByteArray("[]") << 1 << 0 << 0;
        QTest::newRow("any integer version")
            << QByteArray(R"({"version":7,"groups":[],"items":[]})") << 2 << 0 << 0;
        QTest::newRow("version as text")
            << QByteArray(R"({"version":"2","groups":[],"items":[]})") << 0 << 0 << 0;
        QTest::newRow("version missing")
            << QByteArray(R"({"groups":[],"items":[]})") << 0 << 0 << 0;
        QTest::newRow("version null")
            << QByteArray(R"({"version":null,"groups":[],"items":[]})") << 0 << 0 << 0;
        QTest::newRow("groups missing") << QByteArray(R"({"version":2,"items":[]})") << 0 << 0 << 0;
        QTest::newRow("unknown kind")
            << QByteArray(R"({"version":2,"groups":[],"items":[{"kind":"App"}]})") << 0 << 0 << 0;
        QTest::newRow("fourth kind in layout 1")
            << QByteArray(R"([{"kind":"script"}])") << 0 << 0 << 0;
        QTest::newRow("group without symbol")
            << QByteArray(R"({"version":2,"groups":[{"id":"11111111-2222-3333-4444-555555555555",
               "name":"Web"}],"items":[]})")
            << 0 << 0 << 0;
        QTest::newRow("group symbol null")
            << QByteArray(R"({"version":2,"groups":[{"id":"11111111-2222-3333-4444-555555555555",
               "name":"Web","symbol":null}],"items":[]})")
            << 0 << 0 << 0;
        QTest::newRow("shortcut without modifiers") << QByteArray(
            R"({"version":2,"groups":[],"items":[{"shortcut":{"carbonKeyCode":40}}]})")
                                                    << 0 << 0 << 0;
        QTest::newRow("shortcut code beyond 64 bits") << QByteArray(
            R"({"version":2,"groups":[],"items":[{"shortcut":{"carbonKeyCode":9223372036854775808,"carbonModifiers":0}}]})")
                                                      << 0 << 0 << 0;
        QTest::newRow("shortcut code with a fraction") << QByteArray(
            R"({"version":2,"groups":[],"items":[{"shortcut":{"carbonKeyCode":40.5,"carbonModifiers":0}}]})")
                                                       << 0 << 0 << 0;
        QTest::newRow("shortcut numbers beyond 32 bits") << QByteArray(
            R"({"version":2,"groups":[],"items":[{"shortcut":{"carbonKeyCode":4294967336,"carbonModifiers":-2147483649}}]})")
                                                         << 2 << 0 << 1;
        QTest::newRow("shortcut code as text")
            << QByteArray(R"({"version":2,"groups":[],"items":[{"shortcut":
               {"carbonKeyCode":"40","carbonModifiers":256}}]})")
            << 0 << 0 << 0;
        QTest::newRow("entry value of wrong type")
            << QByteArray(R"({"version":2,"groups":[],"items":[{"autoStart":"yes"}]})") << 0 << 0
            << 0;
        QTest::newRow("id that is no UUID")
            << QByteArray(R"({"version":2,"groups":[],"items":[{"id":"42"}]})") << 0 << 0 << 0;
        QTest::newRow("braced UUID") << QByteArray(
            R"({"version":2,"groups":[],"items":[{"id":"{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}"}]})")
                                     << 0 << 0 << 0;
        QTest::newRow("group id that is no UUID")
            << QByteArray(R"({"version":2,"groups":[],"items":[{"groupID":"web"}]})") << 0 << 0
            << 0;
        QTest::newRow("entry that is no object")
            << QByteArray(R"({"version":2,"groups":[],"items":[3]})") << 0 << 0 << 0;
        QTest::newRow("truncated")
            << QByteArray("{\"version\":2,\"groups\":[],\"items\":[{\"na") << 0 << 0 << 0;
        QTest::newRow("not UTF-8")
            << QByteArray("{\"version\":2,\"groups\":[],\"items\":[{\"name\":\"M\xfcller\"}]}") << 0
            << 0 << 0;
        QTest::newRow("empty file") << QByteArray() << 0 << 0 << 0;
        QTest::newRow("unknown keys everywhere") << QByteArray(
            R"({"version":2,"extra":{"x":1},"groups":[{"id":"11111111-2222-3333-4444-555555555555",
               "name":"Web","symbol":"globe","colour":"red"}],"items":[{"future":[1,2]}]})")
                                                 << 2 << 1 << 1;
        QTest::newRow("numbers beyond a double where keys are ignored") << QByteArray(
            R"({"version":2,"extra":1e400,"groups":[{"id":"11111111-2222-3333-4444-555555555555",
               "name":"Web","symbol":"globe","weight":-1e400}],"items":[{"future":[1e999],
               "tiny":1e-400,"shortcut":{"carbonKeyCode":40,"carbonModifiers":256,"x":1e400}}]})")
                                                                        << 2 << 1 << 1;
        QTest::newRow("layout 1 with a number beyond a double")
            << QByteArray(R"([{"name":"A","future":1e400}])") << 1 << 0 << 1;
        QTest::newRow("version beyond a double")
            << QByteArray(R"({"version":1e400,"groups":[],"items":[]})") << 0 << 0 << 0;
        QTest::newRow("shortcut code beyond a double") << QByteArray(
            R"({"version":2,"groups":[],"items":[{"shortcut":{"carbonKeyCode":1e400,"carbonModifiers":0}}]})")
                                                       << 0 << 0 << 0;
        QTest::newRow("flag beyond a double")
            << QByteArray(R"({"version":2,"groups":[],"items":[{"autoStart":1e400}]})") << 0 << 0
            << 0;
        QTest::newRow("two entries with one id") << QByteArray(
            R"([{"id":"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"},{"id":"aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"}])")
                                                 << 1 << 0 << 2;
    }

    void decode()
    {
        QFETCH(QByteArray, document);
        QFETCH(int, layout);
        QFETCH(int, groups);
        QFETCH(int, items);

        QString error;
        const auto contents = StoreFile::decode(document, &error);
        if (layout == 0) {
            QVERIFY2(!contents, "document should be unreadable");
            QVERIFY(!error.isEmpty());
            return;
        }
        QVERIFY2(contents, qPrintable(error));
        QCOMPARE(contents->layout, layout);
        QCOMPARE(contents->groups.size(), groups);
        QCOMPARE(contents->items.size(), items);
    }

    void missingAndNullKeysTakeDefaults()
    {
        const auto contents = StoreFile::decode(R"({"version":2,"groups":[],"items":[{},
            {"groupID":null,"shortcut":null,"name":null,"kind":null,"terminalAppPath":null}]})");
        QVERIFY(contents);
        QCOMPARE(contents->items.size(), 2);
        const LaunchItem defaults;
        for (const LaunchItem &item : contents->items) {
            QCOMPARE(item.name, QStringLiteral("Neuer Eintrag"));
            QCOMPARE(item.kind, LaunchKind::Terminal);
            QCOMPARE(item.terminalAppPath, defaults.terminalAppPath);
            QVERIFY(!item.groupID);
            QVERIFY(!item.shortcut);
            QVERIFY(!item.autoStart);
            QVERIFY(!item.id.isNull());
        }
        QVERIFY(contents->items[0].id != contents->items[1].id);
    }

    void readsEveryField()
    {
        const auto contents = StoreFile::decode(R"({"version":2,"groups":[],"items":[{
            "id":"aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee","name":"Dev","kind":"terminal",
            "appPath":"a","filePath":"f","workingDirectory":"~\/dev","command":"npm start\nls",
            "terminalAppPath":"\/usr\/bin\/xterm","iconAppPath":" ","autoStart":true,
            "groupID":"99999999-2222-3333-4444-555555555555",
            "shortcut":{"carbonKeyCode":40,"carbonModifiers":6144}}]})");
        QVERIFY(contents);
        const LaunchItem &item = contents->items.at(0);
        QCOMPARE(item.id, uuid(itemA));
        QCOMPARE(item.name, QStringLiteral("Dev"));
        QCOMPARE(item.appPath, QStringLiteral("a"));
        QCOMPARE(item.filePath, QStringLiteral("f"));
        QCOMPARE(item.workingDirectory, QStringLiteral("~/dev"));
        QCOMPARE(item.command, QStringLiteral("npm start\nls"));
        QCOMPARE(item.terminalAppPath, QStringLiteral("/usr/bin/xterm"));
        QCOMPARE(item.iconAppPath, QStringLiteral(" "));
        QVERIFY(item.autoStart);
        QCOMPARE(item.groupID, uuid(QStringLiteral("99999999-2222-3333-4444-555555555555")));
        QCOMPARE(item.shortcut, (KeyCombo{40, 6144}));
        // A blank icon application still counts as set.
        QCOMPARE(item.iconSourcePath(), QStringLiteral(" "));
    }

    // Two groups, three entries (one with a shortcut, one in a missing group): the exact bytes.
    void goldenFile()
    {
        ItemGroup web;
        web.id = uuid(groupA);
        web.name = QStringLiteral("Web");
        web.symbol = QStringLiteral("globe");
        ItemGroup tools;
        tools.id = uuid(QStringLiteral("22222222-3333-4444-5555-666666666666"));
        tools.name = QStringLiteral("Werkzeuge");
        tools.symbol = QStringLiteral("hammer");

        LaunchItem site;
        site.id = uuid(itemA);
        site.name = QStringLiteral("Site");
        site.kind = LaunchKind::File;
        site.filePath = QStringLiteral("/srv/www/site");
        site.terminalAppPath = QStringLiteral("/usr/bin/x-terminal-emulator");
        site.groupID = web.id;

        LaunchItem shell;
        shell.id = uuid(QStringLiteral("bbbbbbbb-cccc-dddd-eeee-ffffffffffff"));
        shell.name = QStringLiteral("Dev-Server \"web\"");
        shell.command = QStringLiteral("cd src\nnpm start");
        shell.workingDirectory = QStringLiteral("~/dev/web");
        shell.terminalAppPath = QStringLiteral("/usr/bin/x-terminal-emulator");
        shell.autoStart = true;
        shell.groupID = tools.id;
        shell.shortcut = KeyCombo{40, 6144};

        LaunchItem orphan;
        orphan.id = uuid(QStringLiteral("cccccccc-dddd-eeee-ffff-000000000000"));
        orphan.name = QStringLiteral("Editor");
        orphan.kind = LaunchKind::Application;
        orphan.appPath = QStringLiteral("/usr/share/applications/org.kde.kate.desktop");
        orphan.terminalAppPath = QStringLiteral("/usr/bin/x-terminal-emulator");
        orphan.groupID = uuid(QStringLiteral("DEADBEEF-0000-0000-0000-000000000000"));

        const QByteArray written = StoreFile::encode({web, tools}, {site, shell, orphan});
        const QByteArray golden =
            TestHome::readFile(QStringLiteral(ZANDRIT_FIXTURES "/store/golden-items.json"));
        QVERIFY(!golden.isEmpty());
        QCOMPARE(written, golden);

        // And it reads back to the same values.
        const auto contents = StoreFile::decode(written);
        QVERIFY(contents);
        QCOMPARE(contents->groups, (QList<ItemGroup>{web, tools}));
        QCOMPARE(contents->items, (QList<LaunchItem>{site, shell, orphan}));
    }

    // The two numbers of a shortcut are read and written back exactly, over the whole 64-bit
    // range.
    void shortcutNumbersRoundTrip_data()
    {
        QTest::addColumn<qint64>("keyCode");
        QTest::addColumn<qint64>("modifiers");
        QTest::newRow("usual") << qint64(40) << qint64(6144);
        QTest::newRow("just beyond 32 bits") << qint64(0x100000028LL) << qint64(-2147483649LL);
        QTest::newRow("beyond doubles")
            << qint64(9007199254740993LL) << qint64(-9007199254740993LL);
        QTest::newRow("extremes") << std::numeric_limits<qint64>::max()
                                  << std::numeric_limits<qint64>::min();
    }

    void shortcutNumbersRoundTrip()
    {
        QFETCH(qint64, keyCode);
        QFETCH(qint64, modifiers);
        const QByteArray text = "[{\"shortcut\":{\"carbonKeyCode\":" + QByteArray::number(keyCode)
                                + ",\"carbonModifiers\":" + QByteArray::number(modifiers) + "}}]";
        const auto contents = StoreFile::decode(text);
        QVERIFY(contents);
        QCOMPARE(contents->items.first().shortcut, (KeyCombo{keyCode, modifiers}));
        const QByteArray written = StoreFile::encode({}, contents->items);
        QVERIFY(written.contains("\"carbonKeyCode\" : " + QByteArray::number(keyCode) + ",\n"));
        QVERIFY(written.contains("\"carbonModifiers\" : " + QByteArray::number(modifiers) + "\n"));
        QCOMPARE(StoreFile::decode(written)->items, contents->items);
    }

    void writtenEntryHasNoNullsAndAllTenKeys()
    {
        LaunchItem item;
        const QByteArray text = StoreFile::encode({}, {item});
        QVERIFY(!text.contains("null"));
        QVERIFY(!text.contains("\"groupID\""));
        QVERIFY(!text.contains("\"shortcut\""));
        for (const char *key : {"appPath", "autoStart", "command", "filePath", "iconAppPath", "id",
                                "kind", "name", "terminalAppPath", "workingDirectory"})
            QVERIFY2(text.contains(QByteArray("\"") + key + "\" : "), key);
    }

    void equalityCoversEveryField()
    {
        LaunchItem a;
        LaunchItem b = a;
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        b.shortcut = KeyCombo{0, 0};
        QVERIFY(a != b); // an absent shortcut differs from any present one
        b = a;
        b.groupID = QUuid();
        QVERIFY(a != b);
        b = a;
        b.iconAppPath = QStringLiteral(" ");
        QVERIFY(a != b);
        QVERIFY(LaunchItem().id != LaunchItem().id);
    }
};

QTEST_GUILESS_MAIN(TestStoreFile)
#include "tst_storefile.moc"
