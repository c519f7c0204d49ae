// The feed decoder that reads records straight from the text, against the tree reader (parse,
// then WidgetData::fromJson) over unusual feeds: both give the same records or both fail, and
// where the decoder leaves the decision to the tree reader, WidgetData::decode takes the tree's.

#include "common/jsonreader.h"
#include "common/jsonsyntax.h"
#include "shared/widgetfeeddecoder.h"
#include "support/byteedits.h"
#include "support/widgetrecords.h"

#include <QTest>

using namespace WidgetRecords;
using WidgetFeedDecoder::Verdict;

// Registers Verdict with Qt's meta-type system, which QTest needs in order to hold it in a data
// column and fetch it with QFETCH.
Q_DECLARE_METATYPE(WidgetFeedDecoder::Verdict)

namespace {

// The reference reader: a full parse into a JSON tree, then WidgetData::fromJson on it. A parse
// failure and a record failure both become nullopt, so callers compare only whether it decodes and
// what it decodes to.
std::optional<WidgetData> treeDecode(const QByteArray &text)
{
    const auto document = JsonReader::parse(text);
    if (!document)
        return std::nullopt;
    return WidgetData::fromJson(*document);
}

// Names a verdict for failure messages. The return after the switch covers values outside the
// three enumerators.
const char *verdictName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Decoded: return "decoded";
    case Verdict::Failed: return "failed";
    case Verdict::Unusual: return "unusual";
    }
    return "?";
}

// A feed with every kind of record: two groups, two items, a full status and both flags.
QByteArray fullFeed()
{
    // The groups and items carry every optional field, and the first name holds quotes, a slash
    // and a non-ASCII letter. The encoded text therefore contains escapes and multi-byte UTF-8.
    WidgetData data;
    data.groups = {WidgetGroup{groupA, QStringLiteral("Web"), QStringLiteral("globe")},
                   WidgetGroup{QStringLiteral("G2"), QStringLiteral("Zwei"), QStringLiteral("star")}};
    WidgetItem full = makeItem(itemA, QStringLiteral("Web \"dev\" / ä"));
    full.isApp = true;
    full.subtitle = QStringLiteral("~/dev/web");
    full.groupID = groupA;
    full.isRunning = true;
    full.branch = QStringLiteral("feature/x");
    full.gitChanges = 3;
    full.gitAhead = 1;
    full.gitBehind = 2;
    data.items = {full, makeItem(QStringLiteral("B"), QStringLiteral("Zweiter"))};
    WidgetStatus status;
    status.ports = {WidgetStatus::Port{8080, true}, WidgetStatus::Port{5432, false}};
    status.tailscale = true;
    status.hosts = {makeHost(QStringLiteral("nas"), true, QStringLiteral("http://nas.local/")),
                    makeHost(QStringLiteral("pi"), false)};
    status.backup = makeBackup(1700000000.25, true, 42);
    data.status = status;
    data.showDisk = false;
    data.showNetwork = true;
    // An encoding failure gives an empty text, which everyEditOfAFeed checks for before it edits.
    return data.encode().value_or(QByteArray());
}

QByteArray nested(int depth)
{
    // depth opening brackets followed by as many closing ones: nested(2) is [[]], an array nested
    // depth levels deep.
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// The rows of sameAsTheTree and the feed below, defined after the test class: moc does not read
// raw string literals, and the escaped quotes in them would hide the class from it.
void addRows();
QByteArray everyKindOfValue();

} // namespace

// Checks a decoder that reads records straight from the text against the tree reader. Its verdict
// Decoded must come with the tree's records and Failed with the tree's failure, while Unusual
// hands the decision to the tree. compare applies this rule to listed rows, and two sweeps apply
// it to every single-byte edit of a valid feed.
class TestWidgetFeedDecoder : public QObject
{
    Q_OBJECT

private:
    // Both readers agree, and the decoder's verdict is `expected`.
    static void compare(const QByteArray &text, Verdict expected)
    {
        // Runs both readers on the same text. The verdict message says what the tree did, showing
        // whether the decoder erred towards decoding or towards failing.
        const WidgetFeedDecoder::Result result = WidgetFeedDecoder::decode(text);
        const std::optional<WidgetData> tree = treeDecode(text);
        QVERIFY2(result.verdict == expected,
                 qPrintable(QStringLiteral("verdict %1, expected %2; the tree reader %3")
                                .arg(QLatin1String(verdictName(result.verdict)),
                                     QLatin1String(verdictName(expected)),
                                     QLatin1String(tree ? "decodes" : "fails"))));
        // On Unusual the decoder claims nothing, so its data is not compared.
        if (result.verdict == Verdict::Decoded) {
            QVERIFY2(tree, "the tree reader fails where the decoder decodes");
            QVERIFY2(sameData(result.data, *tree), describe(result.data, *tree).constData());
        } else if (result.verdict == Verdict::Failed) {
            QVERIFY2(!tree, "the tree reader decodes where the decoder fails");
        }
        // What the widget gets: the tree's result in every case.
        const std::optional<WidgetData> decoded = WidgetData::decode(text);
        // WidgetData::decode must succeed exactly when the tree does, and give the same records,
        // whatever the decoder's verdict.
        QCOMPARE(bool(decoded), bool(tree));
        if (decoded)
            QVERIFY2(sameData(*decoded, *tree), describe(*decoded, *tree).constData());
    }

private Q_SLOTS:
    // The rows are added by addRows, which is defined after the class.
    void sameAsTheTree_data() { addRows(); }

    // Runs compare once per row.
    void sameAsTheTree()
    {
        QFETCH(QByteArray, text);
        QFETCH(Verdict, verdict);
        compare(text, verdict);
    }

    // Every text one edit away from a full feed: each byte left out, and each byte replaced by
    // each of a set of characters that change its meaning. Both readers agree on each.
    void everyEditOfAFeed()
    {
        // The feed is built by encoding a record, so each edit starts from text that both readers
        // accept.
        const QByteArray feed = fullFeed();
        QVERIFY(!feed.isEmpty());
        const QByteArray replacements = "\"\\{}[],:0-1.en tf\x01\xEF";
        // decoded counts the texts the decoder settles itself. The check after the loop needs more
        // than a tenth of all texts, so the sweep cannot pass merely because the decoder calls
        // most texts Unusual.
        int decoded = 0;
        int texts = 0;
        for (qsizetype at = 0; at < feed.size(); ++at) {
            for (const QByteArray &text : ByteEdits::at(feed, at, replacements)) {
                ++texts;
                const WidgetFeedDecoder::Result result = WidgetFeedDecoder::decode(text);
                const std::optional<WidgetData> tree = treeDecode(text);
                // Texts the decoder calls Unusual are not checked here; only the decoder's own
                // decisions must agree with the tree.
                if (result.verdict == Verdict::Decoded) {
                    ++decoded;
                    QVERIFY2(tree && sameData(result.data, *tree), text.constData());
                } else if (result.verdict == Verdict::Failed) {
                    QVERIFY2(!tree, text.constData());
                }
            }
        }
        // The edits inside texts keep many feeds valid: the decoder decides those itself.
        QVERIFY2(decoded > texts / 10, qPrintable(QStringLiteral("%1 of %2").arg(decoded).arg(texts)));
    }

    // The decoder checks the grammar on its way through the text: every text one edit away from
    // a feed with every kind of value (each byte left out, replaced by a character of the
    // grammar, a control character or a byte of a multi-byte sequence, and the text cut off
    // there) that the grammar check refuses, the decoder refuses too, and where the grammar
    // holds, both readers agree.
    void grammarOfEveryEdit()
    {
        // The starting feed must pass the grammar check and be decoded by the decoder itself, so
        // every refusal below comes from the edit.
        const QByteArray feed = everyKindOfValue();
        QVERIFY(JsonSyntax::check(feed));
        QCOMPARE(WidgetFeedDecoder::decode(feed).verdict, Verdict::Decoded);
        // Cut::Yes adds, at each position, the text cut off there to the edits tried.
        const QByteArray replacements = "\"\\/{}[],:0-19.eE+ tfnu\x01\x1F\x7F\x80\x9F\xA0\xBF\xC0\xC2"
                                        "\xDF\xE0\xED\xEF\xF0\xF4\xF5\xFF";
        // broken counts the edits the grammar check refuses. The final check needs more than half
        // and fewer than all, so both branches below are exercised.
        int broken = 0;
        int texts = 0;
        for (qsizetype at = 0; at < feed.size(); ++at) {
            for (const QByteArray &text :
                 ByteEdits::at(feed, at, replacements, ByteEdits::Cut::Yes)) {
                ++texts;
                const WidgetFeedDecoder::Result result = WidgetFeedDecoder::decode(text);
                // Where the grammar fails, the decoder must answer Failed itself rather than
                // Unusual, and the tree must fail too. The text is percent-encoded in the message
                // because it may hold control bytes and bytes that are not UTF-8.
                if (!JsonSyntax::check(text)) {
                    ++broken;
                    QVERIFY2(result.verdict == Verdict::Failed, text.toPercentEncoding().constData());
                    QVERIFY(!treeDecode(text));
                    continue;
                }
                // Where the grammar holds, the rule of everyEditOfAFeed applies: Decoded and
                // Failed must match the tree, and Unusual is left unchecked.
                const std::optional<WidgetData> tree = treeDecode(text);
                if (result.verdict == Verdict::Decoded)
                    QVERIFY2(tree && sameData(result.data, *tree), text.constData());
                else if (result.verdict == Verdict::Failed)
                    QVERIFY2(!tree, text.constData());
            }
        }
        // Most edits break the text; many keep it whole.
        QVERIFY2(broken > texts / 2 && broken < texts,
                 qPrintable(QStringLiteral("%1 of %2").arg(broken).arg(texts)));
    }
};

namespace {

// A feed whose unknown key holds every kind of value: numbers in each notation, the literals,
// strings with every escape and UTF-8 sequences of each length at the edges of their ranges,
// nested and empty containers.
QByteArray everyKindOfValue()
{
    // Adjacent literals join into one text. The raw literals hold the escapes and quotes, while
    // the name is an ordinary literal because only \x escapes can put these raw bytes into the
    // text.
    return R"({"groups":[{"id":"G","name":"\u00e4\ud83d\ude00","symbol":"s"}],"items":[{"id":"A",)"
           "\"name\":\"\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80"
           "\xF4\x8F\xBF\xBF\"," R"("gitChanges":10,"gitAhead":0,"gitBehind":-2}],)"
           R"("x":[0,-0,12,-3.25,1e5,2E-3,0.5e+2,-9.75E-1,true,false,null,"",)"
           R"("q\"b\\s\/\b\f\n\r\t\u00E4\uDBFF\uDFFF",{"k":{"":[]},"l":[[],{}]}]})";
}

// Adds the rows of sameAsTheTree. The item and status lambdas shorten the rows, and the last group
// of rows holds the texts the decoder leaves to the tree.
void addRows()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Verdict>("verdict");
    const auto row = [](const char *name, const QByteArray &text, Verdict verdict) {
        QTest::newRow(name) << text << verdict;
    };
    const auto item = [](const char *fields) { return itemDocument(fields); };
    const auto status = [](const char *fields) { return statusDocument(fields); };

    // Ordinary feeds.
    row("full feed", fullFeed(), Verdict::Decoded);
    // Only the two required lists, both empty.
    row("empty lists", R"({"groups":[],"items":[]})", Verdict::Decoded);
    // Spaces, CR, LF and tabs before, between and after tokens, and keys out of order in every
    // object, must not change the result.
    row("pretty, reordered, blanks everywhere",
        " \r\n\t{ \"items\" : [ { \"name\" : \"B\" , \"id\" : \"A\" } ] ,\n \"groups\"\t:"
        "[ { \"symbol\":\"s\" ,\"name\" : \"N\", \"id\":\"G\" } ] } \n",
        Verdict::Decoded);
    // A byte-order mark before the text is decided by the decoder and must match the tree.
    row("byte-order mark before the text", "\xEF\xBB\xBF{\"groups\":[],\"items\":[]}",
        Verdict::Decoded);
    row("null status and flags",
        R"({"groups":[],"items":[],"status":null,"showDisk":null,"showNetwork":null})",
        Verdict::Decoded);
    // Null optional keys decode like absent ones in the decoder, as they do in the tree.
    row("null optional item keys",
        item(R"("id":"A","name":"B","isApp":null,"subtitle":null,"groupID":null,
             "isRunning":null,"branch":null,"gitChanges":null,"gitAhead":null,
             "gitBehind":null)"),
        Verdict::Decoded);
    // Empty texts are values: an empty id or group id is accepted, not taken as missing.
    row("empty texts", item(R"("id":"","name":"","subtitle":"","groupID":"","branch":"")"),
        Verdict::Decoded);
    // Brackets, braces and an escaped quote inside strings under unknown keys must not be read as
    // structure. The ports key inside status.extra must not count as the status's ports.
    row("unknown keys with nested values",
        R"({"v":[1,{"a":[[],{},"x\"]"]},null,true,false,-0.5e-3],"groups":[{"id":"G",
         "name":"N","symbol":"s","x":{"y":{"z":[1]}}}],"items":[{"id":"A","name":"B",
         "more":[{"id":5}]}],"status":{"ports":[],"hosts":[],"extra":{"ports":1}},"z":"}"})",
        Verdict::Decoded);
    // An unknown key given twice is decided by the decoder, unlike a known key given twice, which
    // is left to the tree.
    row("unknown key given twice", item(R"("id":"A","name":"B","x":1,"x":"two")"),
        Verdict::Decoded);
    // 100 levels under an unknown key are decoded, while the 600 and 2000 levels further down are
    // left to the tree.
    row("nesting of 100 levels under an unknown key",
        "{\"deep\":" + nested(100) + ",\"groups\":[],\"items\":[]}", Verdict::Decoded);
    // Duplicate ids are not refused: both groups are kept, and the same holds for items in the
    // next row.
    row("two groups of one id",
        R"({"groups":[{"id":"G","name":"A","symbol":"s"},{"id":"G","name":"B","symbol":"s"}],
         "items":[]})",
        Verdict::Decoded);
    row("two items of one id", R"({"groups":[],"items":[{"id":"A","name":"B"},
         {"id":"A","name":"C"}]})",
        Verdict::Decoded);
    row("a status of empty objects", status(R"("ports":[],"hosts":[],"backup":{})"),
        Verdict::Decoded);
    // Strings.
    row("every escape",
        item(R"("id":"A","name":"q\" b\\ s\/ \b\f\n\r\t \u00e4 \ud83d\ude00 \u0000 end")"),
        Verdict::Decoded);
    // The id is A followed by a backslash. The escaped backslash ends right before the closing
    // quote, and that quote must not be read as escaped.
    row("escaped backslash before the closing quote", item(R"("id":"A\\","name":"\\\\")"),
        Verdict::Decoded);
    // Whether a quote is escaped depends on how many backslashes come before it: an odd run
    // escapes it, and an even run does not.
    row("escaped quote and backslash runs", item(R"("id":"\\\"\\","name":"a\\\"b\"\\\\c")"),
        Verdict::Decoded);
    row("escaped names", item(R"("\u0069d":"A","n\u0061me":"B","is\u0041pp":true)"),
        Verdict::Decoded);
    row("names that only resemble keys", item(R"("id":"A","name":"B","Id":5,"isapp":"x",
         "id ":[],"ID":{}, "name\u0000":1)"),
        Verdict::Decoded);
    row("multi-byte UTF-8",
        item("\"id\":\"A\",\"name\":\"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80 \xD7\xA9\xD7\x9D\""),
        Verdict::Decoded);
    // An escaped U+FEFF at the start of a name is decided by the decoder, as are raw ones inside a
    // name or after an escape. Only a raw one at the start of a name or key is left to the tree,
    // as the last rows show.
    row("escaped U+FEFF at the start", item(R"("id":"A","name":"\ufeffB")"), Verdict::Decoded);
    row("raw U+FEFF inside a name", item("\"id\":\"A\",\"name\":\"B\xEF\xBB\xBF\""),
        Verdict::Decoded);
    row("raw U+FEFF after an escape", item("\"id\":\"A\",\"name\":\"\\n\xEF\xBB\xBF\""),
        Verdict::Decoded);
    row("two raw U+FEFF after an escape",
        item("\"id\":\"A\",\"name\":\"\\u00e4\xEF\xBB\xBF\xEF\xBB\xBF\""), Verdict::Decoded);
    row("equal texts in a row",
        R"({"groups":[{"id":"G1","name":"A","symbol":"folder"},{"id":"G2","name":"B",
         "symbol":"folder"},{"id":"G3","name":"C","symbol":"fold\u0065r"},{"id":"G4",
         "name":"D","symbol":"folde"}],"items":[{"id":"A","name":"A","groupID":"G1",
         "branch":"b","subtitle":"~"},{"id":"B","name":"B","groupID":"G1","branch":"b",
         "subtitle":"~"},{"id":"C","name":"C","groupID":"G10","branch":"b\/","subtitle":""}]})",
        Verdict::Decoded);
    // Numbers.
    row("integral numbers in other notations",
        item(R"("id":"A","name":"B","gitChanges":3.0,"gitAhead":1e2,"gitBehind":-4)"),
        Verdict::Decoded);
    // 1E+2 is 100, and -0 and -0.0 are integral, so each decodes as a count.
    row("more notations", item(R"("id":"A","name":"B","gitChanges":1E+2,"gitAhead":-0,
         "gitBehind":-0.0)"),
        Verdict::Decoded);
    // The qint64 limits and 2^53 + 1 must come out exactly, as they do in the tree.
    row("64-bit limits", item(R"("id":"A","name":"B","gitChanges":9223372036854775807,
         "gitAhead":-9223372036854775808,"gitBehind":9007199254740993)"),
        Verdict::Decoded);
    // Exponent forms up to 9.2e18 are integral and below 2^63 (about 9.223e18), so they fit a
    // qint64.
    row("integral doubles up to 2^63", item(R"("id":"A","name":"B","gitChanges":4.5e15,
         "gitAhead":9.2e18,"gitBehind":-9.2e18)"),
        Verdict::Decoded);
    // Written as a double, 2^63 is beyond qint64 and the decoder fails it. Written as integer
    // digits, it is left to the tree (see the count-beyond-64-bits row).
    row("2^63 as a double", item(R"("id":"A","name":"B","gitChanges":9.223372036854775808e18)"),
        Verdict::Failed);
    // 1e19 is above 2^63 and fails in the same way.
    row("1e19 as a count", item(R"("id":"A","name":"B","gitChanges":1e19)"), Verdict::Failed);
    // percent may be written 1e2, an integral value, while last keeps its fraction.
    row("backup times", status(R"("ports":[],"hosts":[],"backup":{"last":1700000000.25,
         "percent":1e2})"),
        Verdict::Decoded);
    // last is a double, so 1e300 is in range, unlike a count.
    row("backup time beyond 64 bits", status(R"("ports":[],"hosts":[],"backup":{"last":1e300})"),
        Verdict::Decoded);
    // 2^53 + 1 is not a double, so both readers must round it to the same nearest one.
    row("backup time as an integer", status(R"("ports":[],"hosts":[],
         "backup":{"last":9007199254740993})"),
        Verdict::Decoded);
    // Negative zero must parse to the same double in both readers.
    row("backup time negative zero", status(R"("ports":[],"hosts":[],"backup":{"last":-0.0})"),
        Verdict::Decoded);
    // 2.5e-308 is just above the smallest normal double (about 2.2251e-308); a subnormal value is
    // left to the tree in a later row.
    row("backup time tiny", status(R"("ports":[],"hosts":[],"backup":{"last":2.5e-308})"),
        Verdict::Decoded);
    // The literal has more digits than a double carries, so both readers must round them to the
    // same value.
    row("backup time of many digits",
        status(R"("ports":[],"hosts":[],"backup":{"last":0.1000000000000000055511151231257827})"),
        Verdict::Decoded);
    // Wrong types and missing keys.
    row("top level an array", "[]", Verdict::Failed);
    // The top level must be an object: arrays, numbers and null fail outright.
    row("top level a number", "3", Verdict::Failed);
    row("top level null", "null", Verdict::Failed);
    // Empty text, a trailing comma and a byte that is not UTF-8 fail in the decoder as they do in
    // the tree.
    row("empty text", "", Verdict::Failed);
    row("not JSON", "{\"groups\":[],\"items\":[],}", Verdict::Failed);
    row("not UTF-8", "{\"groups\":[],\"items\":[{\"id\":\"A\",\"name\":\"M\xfcller\"}]}",
        Verdict::Failed);
    // Missing, null or wrongly typed lists fail.
    row("groups missing", R"({"items":[]})", Verdict::Failed);
    row("items null", R"({"groups":[],"items":null})", Verdict::Failed);
    row("groups an object", R"({"groups":{},"items":[]})", Verdict::Failed);
    row("groups a text", R"({"groups":"[]","items":[]})", Verdict::Failed);
    // A null item fails: null stands for an absent optional key, not for a record.
    row("item null", R"({"groups":[],"items":[null]})", Verdict::Failed);
    row("item an array", R"({"groups":[],"items":[[]]})", Verdict::Failed);
    // Missing or wrongly typed item keys fail, including counts that are not integral, such as
    // 1.5.
    row("item without name", item(R"("id":"A")"), Verdict::Failed);
    row("item name null", item(R"("id":"A","name":null)"), Verdict::Failed);
    row("item id a number", item(R"("id":7,"name":"B")"), Verdict::Failed);
    row("isApp as text", item(R"("id":"A","name":"B","isApp":"true")"), Verdict::Failed);
    row("isRunning as number", item(R"("id":"A","name":"B","isRunning":0)"), Verdict::Failed);
    row("subtitle an object", item(R"("id":"A","name":"B","subtitle":{})"), Verdict::Failed);
    row("gitAhead 1.5", item(R"("id":"A","name":"B","gitAhead":1.5)"), Verdict::Failed);
    row("gitBehind as text", item(R"("id":"A","name":"B","gitBehind":"2")"), Verdict::Failed);
    row("group without symbol", R"({"groups":[{"id":"G","name":"N"}],"items":[]})",
        Verdict::Failed);
    // A fault in an earlier item fails the feed even though a valid item follows.
    row("good item after a bad one", R"({"groups":[],"items":[{"id":"A"},
         {"id":"B","name":"C"}]})",
        Verdict::Failed);
    // Faults in the status and the flags fail as they do in the tree.
    row("status a text", R"({"groups":[],"items":[],"status":"on"})", Verdict::Failed);
    row("status without hosts", status(R"("ports":[])"), Verdict::Failed);
    row("port 80.5", status(R"("ports":[{"port":80.5,"open":true}],"hosts":[])"),
        Verdict::Failed);
    row("host url a number", status(R"("ports":[],"hosts":[{"name":"n","ok":true,"url":5}])"),
        Verdict::Failed);
    row("backup an array", status(R"("ports":[],"hosts":[],"backup":[])"), Verdict::Failed);
    row("backup last as text", status(R"("ports":[],"hosts":[],"backup":{"last":"x"})"),
        Verdict::Failed);
    row("showDisk as number", R"({"groups":[],"items":[],"showDisk":1})", Verdict::Failed);
    // What only the tree reader can tell.
    row("raw U+FEFF at the start of a name",
        item("\"id\":\"A\",\"name\":\"\xEF\xBB\xBF" "B\""), Verdict::Unusual);
    // A raw U+FEFF at the start of a string is left to the tree, whether in a name, as in the row
    // above, or in a key. In the row above, the literal is split after \xBF because B is a hex
    // digit and would otherwise join the escape.
    row("raw U+FEFF at the start of a key",
        item("\"id\":\"A\",\"name\":\"B\",\"\xEF\xBB\xBFname\":5"), Verdict::Unusual);
    // The item has no other name key, so whether it has a name at all depends on how the tree
    // reads this key.
    row("raw U+FEFF at the start of a key that fills a gap",
        item("\"id\":\"A\",\"\xEF\xBB\xBFname\":\"B\""), Verdict::Unusual);
    // Integer digits beyond qint64, above or below, are left to the tree.
    row("count beyond 64 bits", item(R"("id":"A","name":"B","gitChanges":9223372036854775808)"),
        Verdict::Unusual);
    row("count just below 64 bits",
        item(R"("id":"A","name":"B","gitAhead":-9223372036854775809)"), Verdict::Unusual);
    // A number beyond a double, one that rounds to zero, or a subnormal is left to the tree. This
    // holds even under an unknown key whose value is ignored.
    row("backup time beyond a double", status(R"("ports":[],"hosts":[],"backup":{"last":1e400})"),
        Verdict::Unusual);
    row("number beyond a double under an unknown key",
        R"({"groups":[],"items":[],"x":[-1e400]})", Verdict::Unusual);
    row("number that rounds to zero", R"({"groups":[],"items":[],"x":1e-400})",
        Verdict::Unusual);
    row("subnormal number", status(R"("ports":[],"hosts":[],"backup":{"last":4.9e-324})"),
        Verdict::Unusual);
    // Nesting this deep is left to the tree.
    row("nesting of 600 levels", "{\"deep\":" + nested(600) + ",\"groups\":[],\"items\":[]}",
        Verdict::Unusual);
    row("nesting of 2000 levels", "{\"deep\":" + nested(2000) + ",\"groups\":[],\"items\":[]}",
        Verdict::Unusual);
    // A known key given twice is left to the tree, whether its last occurrence is wrong or right.
    // So is a list key given twice, at the top level or in the status.
    row("key of an item twice", item(R"("id":"A","name":"B","id":5)"), Verdict::Unusual);
    row("key of an item twice, the last valid", item(R"("id":5,"name":"B","id":"A")"),
        Verdict::Unusual);
    row("groups twice", R"({"groups":[],"items":[],"groups":[]})", Verdict::Unusual);
    row("ports twice", status(R"("ports":[],"hosts":[],"ports":[{"port":1,"open":true}])"),
        Verdict::Unusual);
    // A fault in the item followed by a number beyond a double gives Unusual rather than Failed:
    // the decoder reads on past the fault.
    row("a fault, then a number beyond a double",
        R"({"groups":[],"items":[{"id":"A"}],"x":1e999})", Verdict::Unusual);
}

} // namespace

// Runs the tests under a QCoreApplication without a GUI. The .moc include builds the meta-object
// of the class defined in this file.
QTEST_GUILESS_MAIN(TestWidgetFeedDecoder)
#include "tst_widgetfeeddecoder.moc"
