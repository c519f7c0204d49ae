// The exact bytes of the two documents Zandrit writes, the store file and the widget feed, for
// unusual texts and numbers in every field: quotes, backslashes, slashes, control characters,
// U+FEFF, characters outside the BMP, unpaired surrogates, 64-bit integers and floating-point
// times. The expected bytes are those the first writers (a QJsonObject tree, then JsonWriter)
// produced; the writers that encode straight from the records must keep them, also when the
// store file is encoded in pieces straight into the file.

#include "core/storefile.h"
#include "shared/widgetdata.h"

#include <QTest>
#include <limits>

namespace {

// "@T" stands for the text under test as a JSON string, "@K" and "@M" for the two numbers.
const QByteArray storeTemplate = R"({
  "groups" : [
    {
      "id" : "11111111-2222-3333-4444-555555555555",
      "name" : @T,
      "symbol" : @T
    }
  ],
  "items" : [
    {
      "appPath" : @T,
      "autoStart" : true,
      "command" : @T,
      "filePath" : @T,
      "groupID" : "11111111-2222-3333-4444-555555555555",
      "iconAppPath" : @T,
      "id" : "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE",
      "kind" : "file",
      "name" : @T,
      "shortcut" : {
        "carbonKeyCode" : @K,
        "carbonModifiers" : @M
      },
      "terminalAppPath" : @T,
      "workingDirectory" : @T
    }
  ],
  "version" : 2
})";

// "@T" the text, "@C", "@A", "@B" the git counts, "@P" the port, "@Q" the percent, "@L" the
// backup time.
const QByteArray feedTemplate =
    R"({"groups":[{"id":@T,"name":@T,"symbol":@T}],"items":[{"branch":@T,"gitAhead":@A,)"
    R"("gitBehind":@B,"gitChanges":@C,"groupID":@T,"id":@T,"isApp":true,"isRunning":false,)"
    R"("name":@T,"subtitle":@T}],"showDisk":true,"showNetwork":false,"status":{"backup":)"
    R"({"last":@L,"percent":@Q,"running":true},"hosts":[{"name":@T,"ok":true,"url":@T}],)"
    R"("ports":[{"open":true,"port":@P}],"tailscale":false}})";

// The store file as a save writes it into the file: handed over in pieces of about `pieceSize`
// bytes, joined here. Small pieces end between any two tokens.
QByteArray streamed(const QList<ItemGroup> &groups, const QList<LaunchItem> &items,
                    qsizetype pieceSize)
{
    QByteArray joined;
    const bool taken = StoreFile::encode(
        groups, items,
        [&](const char *data, qsizetype size) {
            joined.append(data, size);
            return size > 0;
        },
        pieceSize);
    return taken ? joined : QByteArray("(a piece was empty)");
}

// The store file in one piece and streamed in pieces of every size that matters, each equal to
// `expected`.
void compareStore(const QList<ItemGroup> &groups, const QList<LaunchItem> &items,
                  const QByteArray &expected)
{
    QCOMPARE(StoreFile::encode(groups, items), expected);
    for (const qsizetype pieceSize : {qsizetype(1), qsizetype(7), qsizetype(64),
                                      StoreFile::encodePieceSize}) {
        const QByteArray joined = streamed(groups, items, pieceSize);
        QVERIFY2(joined == expected, qPrintable(QStringLiteral("pieces of %1 bytes: ")
                                                + QString::fromUtf8(joined.left(200))));
    }
}

QByteArray filled(QByteArray text, const QList<std::pair<const char *, QByteArray>> &values)
{
    for (const auto &[marker, value] : values)
        text.replace(marker, value);
    return text;
}

QByteArray number(qint64 value)
{
    return QByteArray::number(value);
}

QString withUnits(std::initializer_list<char16_t> units)
{
    QString text;
    for (const char16_t unit : units)
        text += QChar(unit);
    return text;
}

ItemGroup storeGroup(const QString &text)
{
    ItemGroup group;
    group.id = QUuid(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    group.name = text;
    group.symbol = text;
    return group;
}

LaunchItem storeItem(const QString &text, const KeyCombo &keys)
{
    LaunchItem item;
    // Lower-case digits in, upper-case digits out.
    item.id = QUuid(QStringLiteral("{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}"));
    item.name = text;
    item.kind = LaunchKind::File;
    item.appPath = text;
    item.filePath = text;
    item.workingDirectory = text;
    item.command = text;
    item.terminalAppPath = text;
    item.iconAppPath = text;
    item.autoStart = true;
    item.groupID = storeGroup(text).id;
    item.shortcut = keys;
    return item;
}

struct FeedNumbers
{
    qint64 changes = 1;
    qint64 ahead = 2;
    qint64 behind = 3;
    qint64 port = 8080;
    qint64 percent = 42;
    double last = 1700000000.5;
};

WidgetData feed(const QString &text, const FeedNumbers &numbers)
{
    WidgetData data;
    data.groups = {{text, text, text}};
    WidgetItem item;
    item.id = text;
    item.name = text;
    item.isApp = true;
    item.subtitle = text;
    item.groupID = text;
    item.branch = text;
    item.gitChanges = numbers.changes;
    item.gitAhead = numbers.ahead;
    item.gitBehind = numbers.behind;
    data.items = {item};
    WidgetStatus status;
    status.ports = {{numbers.port, true}};
    status.tailscale = false;
    status.hosts = {{text, true, text}};
    status.backup = WidgetStatus::Backup{numbers.last, true, numbers.percent};
    data.status = status;
    data.showDisk = true;
    data.showNetwork = false;
    return data;
}

} // namespace

Q_DECLARE_METATYPE(FeedNumbers)

class TestDocumentBytes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One text in every text field of both documents, and how it is written as a JSON string.
    void texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("json");

        QTest::newRow("plain") << QStringLiteral("Web") << QByteArray(R"("Web")");
        QTest::newRow("empty") << QString() << QByteArray(R"("")");
        QTest::newRow("quotes") << QStringLiteral("say \"hi\"") << QByteArray(R"("say \"hi\"")");
        QTest::newRow("backslashes")
            << QStringLiteral("C:\\dir\\ \\\\") << QByteArray(R"("C:\\dir\\ \\\\")");
        QTest::newRow("slashes") << QStringLiteral("/usr/bin/x-terminal-emulator")
                                 << QByteArray(R"("\/usr\/bin\/x-terminal-emulator")");
        QTest::newRow("address") << QStringLiteral("https://example.org/a?b=c&d=</e>")
                                 << QByteArray(R"("https:\/\/example.org\/a?b=c&d=<\/e>")");
        QTest::newRow("named control characters")
            << QStringLiteral("a\bb\fc\nd\re\tf") << QByteArray(R"("a\bb\fc\nd\re\tf")");
        QTest::newRow("other control characters")
            << withUnits({0x01, 0x0b, 0x1b, 0x1f}) << QByteArray(R"("\u0001\u000b\u001b\u001f")");
        QTest::newRow("NUL") << withUnits({0x00, u'x', 0x00})
                             << QByteArray(R"("\u0000x\u0000")");
        QTest::newRow("DEL is written as it is") << withUnits({u'a', 0x7f, u'b'})
                                                 << QByteArray("\"a\x7f"
                                                               "b\"");
        QTest::newRow("byte-order mark first")
            << withUnits({0xfeff, u'N', u'a', u'm', u'e'}) << QByteArray("\"\xef\xbb\xbfName\"");
        QTest::newRow("byte-order mark alone")
            << withUnits({0xfeff}) << QByteArray("\"\xef\xbb\xbf\"");
        QTest::newRow("two-byte and three-byte characters")
            << QStringLiteral("Übersicht – 5 €") << QByteArray("\"\xc3\x9c"
                                                              "bersicht \xe2\x80\x93 5 \xe2\x82\xac\"");
        QTest::newRow("line separators are not escaped")
            << withUnits({0x2028, 0x2029, 0x0085})
            << QByteArray("\"\xe2\x80\xa8\xe2\x80\xa9\xc2\x85\"");
        QTest::newRow("noncharacters") << withUnits({0xfffe, 0xffff})
                                       << QByteArray("\"\xef\xbf\xbe\xef\xbf\xbf\"");
        QTest::newRow("surrogate pairs")
            << QStringLiteral("😀 𝄞") << QByteArray("\"\xf0\x9f\x98\x80 \xf0\x9d\x84\x9e\"");
        QTest::newRow("highest code point")
            << withUnits({0xdbff, 0xdfff}) << QByteArray("\"\xf4\x8f\xbf\xbf\"");
        QTest::newRow("unpaired high surrogate")
            << withUnits({0xd83d, u'a'}) << QByteArray(R"("?a")");
        QTest::newRow("unpaired low surrogate")
            << withUnits({u'a', 0xde00, u'b'}) << QByteArray(R"("a?b")");
        QTest::newRow("high surrogate at the end")
            << withUnits({u'a', 0xd83d}) << QByteArray(R"("a?")");
        QTest::newRow("surrogates the wrong way round")
            << withUnits({0xde00, 0xd83d}) << QByteArray(R"("??")");
        QTest::newRow("two high surrogates, then a pair")
            << withUnits({0xd83d, 0xd83d, 0xde00}) << QByteArray("\"?\xf0\x9f\x98\x80\"");
    }

    void texts()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, json);
        compareStore({storeGroup(text)}, {storeItem(text, {40, 6144})},
                     filled(storeTemplate, {{"@T", json}, {"@K", "40"}, {"@M", "6144"}}));
        if (QTest::currentTestFailed())
            return;

        const auto encoded = feed(text, {}).encode();
        QVERIFY(encoded);
        QCOMPARE(*encoded, filled(feedTemplate, {{"@T", json},
                                                 {"@C", "1"},
                                                 {"@A", "2"},
                                                 {"@B", "3"},
                                                 {"@P", "8080"},
                                                 {"@Q", "42"},
                                                 {"@L", "1700000000.5"}}));
    }

    // The shortcut's two numbers over the whole 64-bit range.
    void storeNumbers_data()
    {
        QTest::addColumn<qint64>("keyCode");
        QTest::addColumn<qint64>("modifiers");

        QTest::newRow("zero") << qint64(0) << qint64(0);
        QTest::newRow("negative") << qint64(-1) << qint64(-256);
        QTest::newRow("beyond 32 bits") << qint64(0x100000028LL) << qint64(-2147483649LL);
        QTest::newRow("beyond doubles")
            << qint64(9007199254740993LL) << qint64(-9007199254740993LL);
        QTest::newRow("extremes") << std::numeric_limits<qint64>::max()
                                  << std::numeric_limits<qint64>::min();
    }

    void storeNumbers()
    {
        QFETCH(qint64, keyCode);
        QFETCH(qint64, modifiers);
        const QString text = QStringLiteral("x");
        compareStore({storeGroup(text)}, {storeItem(text, {keyCode, modifiers})},
                     filled(storeTemplate, {{"@T", R"("x")"},
                                            {"@K", number(keyCode)},
                                            {"@M", number(modifiers)}}));
    }

    // The feed's integers over the whole 64-bit range, and the backup time: integral values up
    // to 2^53 without a fraction, others in their shortest form.
    void feedNumbers_data()
    {
        QTest::addColumn<FeedNumbers>("numbers");
        QTest::addColumn<QByteArray>("last");

        constexpr qint64 max = std::numeric_limits<qint64>::max();
        constexpr qint64 min = std::numeric_limits<qint64>::min();
        QTest::newRow("extremes") << FeedNumbers{max, min, 0, max, min, 0.0} << QByteArray("0");
        QTest::newRow("beyond doubles")
            << FeedNumbers{9007199254740993LL, -9007199254740993LL, -1, 65535, 100, -0.0}
            << QByteArray("0");
        QTest::newRow("fraction") << FeedNumbers{0, 0, 0, 1, 0, 1.5} << QByteArray("1.5");
        QTest::newRow("tenth") << FeedNumbers{0, 0, 0, 1, 0, 0.1} << QByteArray("0.1");
        QTest::newRow("negative fraction")
            << FeedNumbers{0, 0, 0, 1, 0, -2.25} << QByteArray("-2.25");
        QTest::newRow("integral")
            << FeedNumbers{0, 0, 0, 1, 0, 999999999999999.0} << QByteArray("999999999999999");
        QTest::newRow("negative integral")
            << FeedNumbers{0, 0, 0, 1, 0, -999999999999999.0}
            << QByteArray("-999999999999999");
        QTest::newRow("1e15") << FeedNumbers{0, 0, 0, 1, 0, 1e15}
                              << QByteArray("1000000000000000");
        QTest::newRow("2^53") << FeedNumbers{0, 0, 0, 1, 0, 9007199254740992.0}
                              << QByteArray("9007199254740992");
        QTest::newRow("minus 2^53") << FeedNumbers{0, 0, 0, 1, 0, -9007199254740992.0}
                                    << QByteArray("-9007199254740992");
        QTest::newRow("2^53 + 2") << FeedNumbers{0, 0, 0, 1, 0, 9007199254740994.0}
                                  << QByteArray("9007199254740994");
        QTest::newRow("1e18") << FeedNumbers{0, 0, 0, 1, 0, 1e18} << QByteArray("1e+18");
        QTest::newRow("many digits")
            << FeedNumbers{0, 0, 0, 1, 0, 123456789.123456789} << QByteArray("123456789.12345679");
        QTest::newRow("a backup time")
            << FeedNumbers{0, 0, 0, 1, 0, 1718000000.123} << QByteArray("1718000000.123");
        QTest::newRow("smallest") << FeedNumbers{0, 0, 0, 1, 0, 5e-324} << QByteArray("5e-324");
        QTest::newRow("largest") << FeedNumbers{0, 0, 0, 1, 0, 1.7976931348623157e308}
                                 << QByteArray("1.7976931348623157e+308");
    }

    void feedNumbers()
    {
        QFETCH(FeedNumbers, numbers);
        QFETCH(QByteArray, last);
        const auto encoded = feed(QStringLiteral("x"), numbers).encode();
        QVERIFY(encoded);
        QCOMPARE(*encoded, filled(feedTemplate, {{"@T", R"("x")"},
                                                 {"@C", number(numbers.changes)},
                                                 {"@A", number(numbers.ahead)},
                                                 {"@B", number(numbers.behind)},
                                                 {"@P", number(numbers.port)},
                                                 {"@Q", number(numbers.percent)},
                                                 {"@L", last}}));
    }

    // Whole documents with what is left out and what is empty.
    void storeDocuments_data()
    {
        QTest::addColumn<QList<ItemGroup>>("groups");
        QTest::addColumn<QList<LaunchItem>>("items");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("empty store") << QList<ItemGroup>() << QList<LaunchItem>()
                                     << QByteArray("{\n  \"groups\" : [],\n  \"items\" : [],\n"
                                                   "  \"version\" : 2\n}");

        LaunchItem bare = storeItem(QStringLiteral("t"), {});
        bare.kind = LaunchKind::Application;
        bare.groupID.reset();
        bare.shortcut.reset();
        bare.autoStart = false;
        LaunchItem terminal = bare;
        terminal.kind = LaunchKind::Terminal;
        terminal.id = QUuid(QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
        const QByteArray bareItem = R"(
    {
      "appPath" : "t",
      "autoStart" : false,
      "command" : "t",
      "filePath" : "t",
      "iconAppPath" : "t",
      "id" : "@I",
      "kind" : "@K",
      "name" : "t",
      "terminalAppPath" : "t",
      "workingDirectory" : "t"
    })";
        QTest::newRow("entries without group and shortcut, no groups")
            << QList<ItemGroup>() << QList<LaunchItem>{bare, terminal}
            << "{\n  \"groups\" : [],\n  \"items\" : ["
                   + filled(bareItem, {{"@I", "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"},
                                       {"@K", "application"}})
                   + ","
                   + filled(bareItem,
                            {{"@I", "00000000-0000-0000-0000-000000000001"}, {"@K", "terminal"}})
                   + "\n  ],\n  \"version\" : 2\n}";
        QTest::newRow("groups without entries")
            << QList<ItemGroup>{storeGroup(QStringLiteral("g")), storeGroup(QStringLiteral("h"))}
            << QList<LaunchItem>()
            << QByteArray(R"({
  "groups" : [
    {
      "id" : "11111111-2222-3333-4444-555555555555",
      "name" : "g",
      "symbol" : "g"
    },
    {
      "id" : "11111111-2222-3333-4444-555555555555",
      "name" : "h",
      "symbol" : "h"
    }
  ],
  "items" : [],
  "version" : 2
})");
    }

    void storeDocuments()
    {
        QFETCH(QList<ItemGroup>, groups);
        QFETCH(QList<LaunchItem>, items);
        QFETCH(QByteArray, expected);
        compareStore(groups, items, expected);
    }

    // A sink that refuses a piece (a write failed) fails the encoding, and is handed nothing
    // after that piece.
    void storeSinkThatRefuses()
    {
        const QString text = QStringLiteral("a long enough text for several pieces");
        const QList<LaunchItem> items(20, storeItem(text, {40, 6144}));
        const QByteArray whole = StoreFile::encode({}, items);
        for (const int refused : {1, 2, 10}) {
            QByteArray taken;
            int pieces = 0;
            const bool done = StoreFile::encode(
                {}, items,
                [&](const char *data, qsizetype size) {
                    if (++pieces >= refused)
                        return false;
                    taken.append(data, size);
                    return true;
                },
                64);
            QVERIFY(!done);
            QCOMPARE(pieces, refused);
            QVERIFY(whole.startsWith(taken));
        }
        // Every piece taken: the whole text.
        QCOMPARE(streamed({}, items, 64), whole);
    }

    void feedDocuments_data()
    {
        QTest::addColumn<WidgetData>("data");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("nothing") << WidgetData() << QByteArray(R"({"groups":[],"items":[]})");
        WidgetData flags;
        flags.showDisk = false;
        flags.showNetwork = true;
        QTest::newRow("flags only")
            << flags << QByteArray(R"({"groups":[],"items":[],"showDisk":false,"showNetwork":true})");
        WidgetData emptyStatus;
        emptyStatus.status = WidgetStatus{{}, std::nullopt, {}, WidgetStatus::Backup{}};
        QTest::newRow("status with empty lists and an empty backup")
            << emptyStatus
            << QByteArray(R"({"groups":[],"items":[],"status":{"backup":{},"hosts":[],"ports":[]}})");
        WidgetData hostWithoutAddress;
        hostWithoutAddress.status =
            WidgetStatus{{{1, false}, {2, true}}, true, {{QStringLiteral("h"), false, {}}}, {}};
        QTest::newRow("two ports, host without address")
            << hostWithoutAddress
            << QByteArray(R"({"groups":[],"items":[],"status":{"hosts":[{"name":"h","ok":false}],)"
                          R"("ports":[{"open":false,"port":1},{"open":true,"port":2}],)"
                          R"("tailscale":true}})");
        WidgetData backupRunning;
        backupRunning.status =
            WidgetStatus{{}, std::nullopt, {}, WidgetStatus::Backup{std::nullopt, false, {}}};
        QTest::newRow("backup without time")
            << backupRunning
            << QByteArray(R"({"groups":[],"items":[],"status":{"backup":{"running":false},)"
                          R"("hosts":[],"ports":[]}})");
    }

    void feedDocuments()
    {
        QFETCH(WidgetData, data);
        QFETCH(QByteArray, expected);
        const auto encoded = data.encode();
        QVERIFY(encoded);
        QCOMPARE(*encoded, expected);
    }

    // A time that JSON cannot hold fails the whole feed, wherever it stands.
    void nonFiniteTimeFailsTheFeed_data()
    {
        QTest::addColumn<double>("last");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
    }

    void nonFiniteTimeFailsTheFeed()
    {
        QFETCH(double, last);
        FeedNumbers numbers;
        numbers.last = last;
        QVERIFY(!feed(QStringLiteral("x"), numbers).encode());
    }
};

QTEST_APPLESS_MAIN(TestDocumentBytes)
#include "tst_documentbytes.moc"
