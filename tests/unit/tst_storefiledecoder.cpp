// The store file decoder that reads entries straight from the text, against the tree reader
// (StoreFile::decodeTree) over unusual store files: where the decoder gives contents, the tree
// reader gives the same; where it leaves the text to the tree reader, StoreFile::decode gives
// the tree's result and its reason of a failure.

#include "core/storefile.h"
#include "core/storefiledecoder.h"
#include "support/byteedits.h"

#include <QTest>

namespace {

// Appends each UTF-16 code unit as its own QChar, so a surrogate pair, U+FEFF, control characters
// and U+FFFF end up in the text exactly as listed.
QString withUnits(std::initializer_list<char16_t> units)
{
    QString text;
    for (const char16_t unit : units)
        text += QChar(unit);
    return text;
}

// Two groups and entries with unusual texts and numbers in every field, as Zandrit writes them.
QByteArray fullStore()
{
    // Two groups share the symbol "globe". The second has a null name, so the file carries
    // whatever the encoder writes for a null string.
    ItemGroup web;
    web.id = QUuid(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    web.name = QStringLiteral("Web \"dev\" / ä");
    web.symbol = QStringLiteral("globe");
    ItemGroup tools;
    tools.id = QUuid(QStringLiteral("{22222222-3333-4444-5555-666666666666}"));
    tools.name = QString();
    tools.symbol = QStringLiteral("globe");

    // The shortcut holds the qint64 extremes, so the encoded numbers sit at both 64-bit limits.
    LaunchItem site{QUuid(QStringLiteral("{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}"))};
    // After "Site " come a surrogate pair (one character of two units), an inline U+FEFF, two
    // control characters and U+FFFF. All of them must survive both readers unchanged.
    site.name = QStringLiteral("Site ") + withUnits({0xd83d, 0xde00, 0xfeff, 0x01, 0x7f, 0xffff});
    site.kind = LaunchKind::File;
    site.filePath = QStringLiteral("/srv/www/site\\x");
    site.groupID = web.id;
    site.shortcut = KeyCombo{std::numeric_limits<qint64>::max(),
                             std::numeric_limits<qint64>::min()};

    // Leaves kind at its default. Quotes, a tab and a newline in the name and a newline in the
    // command force escapes into the encoded text.
    LaunchItem shell{QUuid(QStringLiteral("{bbbbbbbb-cccc-dddd-eeee-ffffffffffff}"))};
    shell.name = QStringLiteral("Dev-Server\t\"web\"\n");
    shell.command = QStringLiteral("cd src\nnpm start");
    shell.workingDirectory = QStringLiteral("~/dev/web");
    shell.terminalAppPath = QStringLiteral("/usr/bin/xterm");
    // A lone blank, to tell a blank text from an empty or null one.
    shell.iconAppPath = QStringLiteral(" ");
    shell.autoStart = true;
    shell.groupID = web.id;
    shell.shortcut = KeyCombo{40, 6144};

    LaunchItem app{QUuid(QStringLiteral("{cccccccc-dddd-eeee-ffff-000000000000}"))};
    app.name = QStringLiteral("Editor");
    app.kind = LaunchKind::Application;
    app.appPath = QStringLiteral("/usr/share/applications/org.kde.kate.desktop");
    // Copies the shell's command, so the file holds an equal text twice.
    app.command = shell.command;
    app.terminalAppPath = QStringLiteral("/usr/bin/xterm");
    app.groupID = tools.id;
    // The encoder's output is the input for both readers, as a store file is written.
    return StoreFile::encode({web, tools}, {site, shell, app});
}

QByteArray nested(int depth)
{
    // nested(3) gives "[[[]]]": depth opening brackets, then as many closing ones.
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

QByteArray itemDocument(const char *fields)
{
    // Wraps the given fields into a version 2 file with no groups and one entry. An empty argument
    // gives {"version":2,"groups":[],"items":[{}]}, an entry without keys.
    return QByteArray(R"({"version":2,"groups":[],"items":[{)") + fields + "}]}";
}

// What is read for each text field of an entry, with whether it is a null string.
QString describe(const LaunchItem &item)
{
    // Joins the seven text fields, each followed by '|', writing "<null>" for a null string so
    // that null and empty compare as different.
    QString text;
    for (const QString *field : {&item.name, &item.appPath, &item.filePath, &item.workingDirectory,
                                 &item.command, &item.terminalAppPath, &item.iconAppPath}) {
        text += field->isNull() ? QStringLiteral("<null>") : *field;
        text += QLatin1Char('|');
    }
    return text + item.id.toString() + QLatin1Char('|') + LaunchKinds::text(item.kind)
           + QLatin1Char('|') + QString::number(item.autoStart) + QLatin1Char('|')
           + (item.groupID ? item.groupID->toString() : QStringLiteral("<none>"))
           + QLatin1Char('|')
           + (item.shortcut ? QStringLiteral("%1 %2")
                                  .arg(item.shortcut->carbonKeyCode)
                                  .arg(item.shortcut->carbonModifiers)
                            : QStringLiteral("<none>"));
}

QString describe(const ItemGroup &group)
{
    // Uses the same "<null>" marker for the name and symbol as the entry form.
    return group.id.toString() + QLatin1Char('|')
           + (group.name.isNull() ? QStringLiteral("<null>") : group.name) + QLatin1Char('|')
           + (group.symbol.isNull() ? QStringLiteral("<null>") : group.symbol);
}

// Whether `contents` is what the tree reader read twice as `tree` and `again`: the same in
// every field, null strings where it has null strings; an entry whose id the tree reader made
// (a new random one each time) has a new random id of its own.
bool sameAsTree(StoreFile::Contents contents, const StoreFile::Contents &tree,
                const StoreFile::Contents &again, QString *difference)
{
    // Reports counts as decoder/tree pairs; "layout 2/1" means the decoder read layout 2 where the
    // tree reader read 1. Checking sizes first keeps the indexed loops below within both lists.
    if (contents.layout != tree.layout || contents.groups.size() != tree.groups.size()
        || contents.items.size() != tree.items.size()) {
        *difference = QStringLiteral("layout %1/%2, %3/%4 groups, %5/%6 entries")
                          .arg(contents.layout)
                          .arg(tree.layout)
                          .arg(contents.groups.size())
                          .arg(tree.groups.size())
                          .arg(contents.items.size())
                          .arg(tree.items.size());
        return false;
    }
    // Groups carry no made ids, so their descriptions must match exactly.
    for (qsizetype i = 0; i < tree.groups.size(); ++i) {
        if (describe(contents.groups.at(i)) != describe(tree.groups.at(i))) {
            *difference = describe(contents.groups.at(i)) + QStringLiteral(" against ")
                          + describe(tree.groups.at(i));
            return false;
        }
    }
    for (qsizetype i = 0; i < tree.items.size(); ++i) {
        // The contents were taken by value, so an id can be replaced on this copy without touching
        // the caller's.
        LaunchItem &item = contents.items[i];
        // The tree reader gives an entry a new random id on each read only where the file has
        // none. Differing ids between the two tree reads therefore mark such an entry.
        if (tree.items.at(i).id != again.items.at(i).id) {
            // For such an entry the decoder must have made a random (version 4) id that is not
            // null and not the tree's own.
            if (item.id.isNull() || item.id.version() != QUuid::Random
                || item.id == tree.items.at(i).id) {
                *difference = QStringLiteral("entry %1 has no new id of its own").arg(i);
                return false;
            }
            // Once that holds, the tree's id is taken over so the comparison below can demand
            // every field equal.
            item.id = tree.items.at(i).id;
        }
        // describe catches null against empty strings; operator== adds whatever the type's own
        // equality compares.
        if (describe(item) != describe(tree.items.at(i)) || !(item == tree.items.at(i))) {
            *difference = describe(item) + QStringLiteral(" against ") + describe(tree.items.at(i));
            return false;
        }
    }
    return true;
}

// The rows of sameAsTheTree, defined after the test class: moc does not read raw string
// literals, and the escaped quotes in them would hide the class from it.
void addRows();

} // namespace

// Each data row is checked by compare.
class TestStoreFileDecoder : public QObject
{
    Q_OBJECT

private:
    // Both readers agree; `direct` says whether the decoder decides the text itself.
    static void compare(const QByteArray &text, bool direct)
    {
        // The direct decoder either yields contents or leaves the text to the tree reader by
        // giving none.
        const auto decoded = StoreFileDecoder::decode(text);
        QString treeError;
        const auto tree = StoreFile::decodeTree(text, &treeError);
        // The decoder must decide the text exactly when the row says so. On a mismatch the message
        // carries the tree reader's error to show why.
        QVERIFY2(bool(decoded) == direct,
                 qPrintable(QStringLiteral("the decoder %1; the tree reader %2")
                                .arg(QLatin1String(decoded ? "decodes" : "leaves it"),
                                     tree ? QStringLiteral("decodes") : treeError)));
        QString difference;
        if (decoded) {
            // Wherever the decoder gives contents, the text must also be valid for the tree
            // reader.
            QVERIFY2(tree, "the tree reader fails where the decoder decodes");
            // A second tree read lets sameAsTree tell ids the tree reader made from ids read from
            // the file.
            QVERIFY2(sameAsTree(*decoded, *tree, *StoreFile::decodeTree(text), &difference),
                     qPrintable(difference));
        }
        // What the store gets: the tree's result in every case, and its reason of a failure.
        QString error;
        // StoreFile::decode is what the store calls. It must succeed exactly when the tree reader
        // does and, on failure, report the tree reader's error text.
        const auto contents = StoreFile::decode(text, &error);
        QCOMPARE(bool(contents), bool(tree));
        if (contents)
            QVERIFY2(sameAsTree(*contents, *tree, *StoreFile::decodeTree(text), &difference),
                     qPrintable(difference));
        else
            QCOMPARE(error, treeError);
    }

private Q_SLOTS:
    // The rows come from addRows, defined further down in the anonymous namespace.
    void sameAsTheTree_data() { addRows(); }

    void sameAsTheTree()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, direct);
        compare(text, direct);
    }

    // Every text one edit away from a full store file: each byte left out, and each byte
    // replaced by each of a set of characters that change its meaning. Both readers agree on
    // each, and the store gets the tree's result.
    void everyEditOfAStoreFile()
    {
        // The unedited file must be decided directly; otherwise the loop would compare nothing.
        const QByteArray store = fullStore();
        QVERIFY(StoreFileDecoder::decode(store));
        // Quotes, backslashes, brackets, separators, digits, signs, exponent letters, the letters
        // of literals, a blank, a control byte and a UTF-8 lead byte. Each can shift a token's
        // meaning.
        const QByteArray replacements = "\"\\{}[],:0-1.en tfu\x01\xEF";
        int decoded = 0;
        int texts = 0;
        // Each byte position yields the edits ByteEdits::at builds from it with the replacement
        // set.
        for (qsizetype at = 0; at < store.size(); ++at) {
            for (const QByteArray &text : ByteEdits::at(store, at, replacements)) {
                ++texts;
                const auto direct = StoreFileDecoder::decode(text);
                const auto tree = StoreFile::decodeTree(text);
                QString difference;
                // Only texts the decoder decides are compared field by field. The rest must merely
                // agree with the tree reader through StoreFile::decode below.
                if (direct) {
                    ++decoded;
                    QVERIFY2(tree, text.constData());
                    QVERIFY2(sameAsTree(*direct, *tree, *StoreFile::decodeTree(text), &difference),
                             qPrintable(QString::fromUtf8(text) + QLatin1Char('\n') + difference));
                }
                // Success of what the store gets must match the tree reader on every edited text.
                QCOMPARE(bool(StoreFile::decode(text)), bool(tree));
            }
        }
        // The edits inside texts keep many files valid: the decoder decides those itself.
        QVERIFY2(decoded > texts / 10,
                 qPrintable(QStringLiteral("%1 of %2").arg(decoded).arg(texts)));
    }
};

namespace {

void addRows()
{
    // The column names match the QFETCH calls in sameAsTheTree.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("direct");
    const auto row = [](const char *name, const QByteArray &text, bool direct) {
        QTest::newRow(name) << text << direct;
    };
    const auto item = [](const char *fields) { return itemDocument(fields); };
    // Upper-case id text, used twice in the reordered row so a group and an entry share one id.
    const QByteArray uuidA = "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE";

    // Ordinary store files.
    row("full store file", fullStore(), true);
    row("empty lists", R"({"version":2,"groups":[],"items":[]})", true);
    row("layout 1", R"([{"name":"A"},{"name":"B","kind":"file"}])", true);
    row("empty layout 1", "[]", true);
    row("pretty, reordered, blanks everywhere",
        " \r\n\t{ \"items\" : [ { \"name\" : \"B\" , \"id\" : \"" + uuidA
            + "\" } ] ,\n \"groups\"\t:[ { \"symbol\":\"s\" ,\"name\" : \"N\", \"id\":\""
            + uuidA + "\" } ] , \"version\" : 2 } \n",
        true);
    // A UTF-8 byte-order mark before the first brace is still decided directly.
    row("byte-order mark before the text",
        "\xEF\xBB\xBF{\"version\":2,\"groups\":[],\"items\":[{}]}", true);
    row("every key missing", item(""), true);
    row("every key null", item(R"("id":null,"name":null,"kind":null,"appPath":null,
        "filePath":null,"workingDirectory":null,"command":null,"terminalAppPath":null,
        "iconAppPath":null,"autoStart":null,"groupID":null,"shortcut":null)"),
        true);
    row("every key empty", item(R"("name":"","kind":"application","appPath":"","filePath":"",
        "workingDirectory":"","command":"","terminalAppPath":"","iconAppPath":"",
        "autoStart":false)"),
        true);
    // Layout 1 entries without ids: the decoder must make random ids of its own, as sameAsTree
    // checks.
    row("entries without ids", R"([{},{},{"name":"C"}])", true);
    // The two ids differ only in letter case and so name one UUID. The decoder still keeps both
    // entries as the tree reader does.
    row("two entries with one id", R"([{"id":"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"},
        {"id":"aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"}])",
        true);
    row("unknown keys with nested values",
        R"({"version":2,"v":[1,{"a":[[],{},"x\"]"]},null,true,false,-0.5e-3],
        "groups":[{"id":"11111111-2222-3333-4444-555555555555","name":"N","symbol":"s",
        "x":{"y":{"z":[1]}}}],"items":[{"more":[{"id":5}],"shortcut":{"carbonKeyCode":1,
        "carbonModifiers":2,"carbonKeyCodes":"x"}}],"z":"}"})",
        true);
    // A repeated unknown key stays with the decoder, unlike the repeated known keys at the end.
    row("unknown key given twice", item(R"("x":1,"x":"two")"), true);
    // A 100-level nesting is decided directly; the 600-level row below is left to the tree reader.
    row("nesting of 100 levels under an unknown key",
        "{\"deep\":" + nested(100) + ",\"version\":2,\"groups\":[],\"items\":[]}", true);
    // Strings.
    row("every escape",
        item(R"("name":"q\" b\\ s\/ \b\f\n\r\t \u00e4 \ud83d\ude00 \u0000 \uFFFF \u20AC end")"),
        true);
    row("escaped backslash before the closing quote", item(R"("name":"\\","command":"\\\\")"),
        true);
    row("escaped quote and backslash runs", item(R"("name":"\\\"\\","command":"a\\\"b\"\\\\c")"),
        true);
    row("escaped names", item(R"("n\u0061me":"B","\u0069d":"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE",
        "auto\u0053tart":true)"),
        true);
    row("names that only resemble keys", item(R"("Name":5,"kind ":[],"ID":{},"name\u0000":1,
        "appPat":2,"appPathx":3)"),
        true);
    row("escaped ids and kind", item(R"("id":"\u0041AAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE",
        "groupID":"11111111-2222-3333-4444-55555555555\u0035","kind":"t\u0065rminal")"),
        true);
    row("lower-case ids", item(R"("id":"aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee",
        "groupID":"abcdef12-2222-3333-4444-555555555555")"),
        true);
    row("multi-byte UTF-8",
        item("\"name\":\"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80 \xD7\xA9\xD7\x9D\xEF\xBF\xBE\""),
        true);
    // An escaped U+FEFF at a name's start is decided directly. A raw one there is left to the tree
    // reader (rows at the end).
    row("escaped U+FEFF at the start", item(R"("name":"\ufeffB","command":"\uFEFF")"), true);
    row("raw U+FEFF inside a name", item("\"name\":\"B\xEF\xBB\xBF\""), true);
    row("raw U+FEFF after an escape", item("\"name\":\"\\n\xEF\xBB\xBF\""), true);
    row("two raw U+FEFF after an escape",
        item("\"name\":\"\\u00e4\xEF\xBB\xBF\xEF\xBB\xBF\""), true);
    row("equal texts in a row",
        R"([{"terminalAppPath":"\/usr\/bin\/xterm","command":"make","groupID":
        "11111111-2222-3333-4444-555555555555"},{"terminalAppPath":"\/usr\/bin\/xterm",
        "command":"make","groupID":"11111111-2222-3333-4444-555555555555"},
        {"terminalAppPath":"/usr/bin/xterm","command":"mak\u0065","groupID":
        "11111111-2222-3333-4444-55555555555\u0035"},{"terminalAppPath":"\/usr\/bin\/xter",
        "command":"make ","groupID":"11111111-2222-3333-4444-555555555556"},
        {"terminalAppPath":"\/usr\/bin\/xterm","command":"make","groupID":
        "11111111-2222-3333-4444-555555555555"}])",
        true);
    // Numbers.
    row("integral numbers in other notations",
        item(R"("shortcut":{"carbonKeyCode":40.0,"carbonModifiers":1e2})"), true);
    row("more notations",
        R"({"version":-0.0,"groups":[],"items":[{"shortcut":{"carbonKeyCode":-0,
        "carbonModifiers":1E+2}}]})",
        true);
    row("64-bit limits", item(R"("shortcut":{"carbonKeyCode":9223372036854775807,
        "carbonModifiers":-9223372036854775808})"),
        true);
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly. The value must come
    // through as the exact integer.
    row("integers beyond doubles", item(R"("shortcut":{"carbonKeyCode":9007199254740993,
        "carbonModifiers":-9007199254740993})"),
        true);
    // 9.2e18 lies below 2^63, and -9.223372036854775808e18 is exactly -2^63, the lowest qint64.
    // Both are integral doubles in range.
    row("integral doubles up to 2^63", item(R"("shortcut":{"carbonKeyCode":9.2e18,
        "carbonModifiers":-9.223372036854775808e18})"),
        true);
    // The digits past the decimal point are lost when read as a double, giving 2.
    row("version of many digits", R"({"version":2.00000000000000000000001,"groups":[],
        "items":[]})",
        true);
    // 2.5e-308 is still a normal double. The subnormal and zero-rounding rows further down are
    // left to the tree reader.
    row("tiny number under an unknown key", item(R"("x":2.5e-308)"), true);
    // Faults: the tree reader names them.
    row("top level a number", "3", false);
    row("top level null", "null", false);
    row("empty text", "", false);
    row("not JSON", R"({"version":2,"groups":[],"items":[],})", false);
    row("not UTF-8", "{\"version\":2,\"groups\":[],\"items\":[{\"name\":\"M\xfcller\"}]}",
        false);
    row("version missing", R"({"groups":[],"items":[]})", false);
    row("version null", R"({"version":null,"groups":[],"items":[]})", false);
    row("version as text", R"({"version":"2","groups":[],"items":[]})", false);
    row("version 2.5", R"({"version":2.5,"groups":[],"items":[]})", false);
    // 2^63 lies just past qint64's range, so the version fails even though it is integral.
    row("version 2^63", R"({"version":9.223372036854775808e18,"groups":[],"items":[]})",
        false);
    row("groups missing", R"({"version":2,"items":[]})", false);
    row("items null", R"({"version":2,"groups":[],"items":null})", false);
    row("groups an object", R"({"version":2,"groups":{},"items":[]})", false);
    row("entry null", R"({"version":2,"groups":[],"items":[null]})", false);
    row("entry an array", R"([[]])", false);
    row("group without symbol",
        R"({"version":2,"groups":[{"id":"11111111-2222-3333-4444-555555555555","name":"W"}],
        "items":[]})",
        false);
    row("group name null",
        R"({"version":2,"groups":[{"id":"11111111-2222-3333-4444-555555555555","name":null,
        "symbol":"s"}],"items":[]})",
        false);
    row("group id no UUID", R"({"version":2,"groups":[{"id":"web","name":"W","symbol":"s"}],
        "items":[]})",
        false);
    row("unknown kind", item(R"("kind":"App")"), false);
    row("kind in capitals", item(R"("kind":"Terminal")"), false);
    row("kind a number", item(R"("kind":1)"), false);
    row("name a number", item(R"("name":1)"), false);
    row("command an array", item(R"("command":["ls"])"), false);
    row("autoStart as text", item(R"("autoStart":"yes")"), false);
    row("autoStart as number", item(R"("autoStart":1)"), false);
    row("id that is no UUID", item(R"("id":"42")"), false);
    row("braced id", item(R"("id":"{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}")"), false);
    row("id with a non-ASCII digit", item("\"id\":\"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEE\xC3\x89\""),
        false);
    row("group id a number", item(R"("groupID":5)"), false);
    row("shortcut a text", item(R"("shortcut":"ctrl+a")"), false);
    row("shortcut without modifiers", item(R"("shortcut":{"carbonKeyCode":40})"), false);
    row("shortcut modifiers null",
        item(R"("shortcut":{"carbonKeyCode":40,"carbonModifiers":null})"), false);
    row("shortcut code with a fraction",
        item(R"("shortcut":{"carbonKeyCode":40.5,"carbonModifiers":0})"), false);
    row("shortcut code as text",
        item(R"("shortcut":{"carbonKeyCode":"40","carbonModifiers":0})"), false);
    row("shortcut code 1e19", item(R"("shortcut":{"carbonKeyCode":1e19,"carbonModifiers":0})"),
        false);
    // A valid entry after an invalid one does not save the file: one bad entry fails all.
    row("good entry after a bad one", R"([{"kind":"x"},{"name":"C"}])", false);
    row("a bad entry in layout 1", R"([{"name":"A"},{"autoStart":"no"}])", false);
    // What only the tree reader can tell.
    row("raw U+FEFF at the start of a name", item("\"name\":\"\xEF\xBB\xBF" "B\""), false);
    row("raw U+FEFF at the start of a key", item("\"\xEF\xBB\xBFname\":\"B\""), false);
    row("raw U+FEFF at the start of an unknown text", item("\"x\":[\"\xEF\xBB\xBF\"]"), false);
    // 9223372036854775808 is 2^63, one past the qint64 maximum; the next row is one below its
    // minimum.
    row("shortcut code beyond 64 bits",
        item(R"("shortcut":{"carbonKeyCode":9223372036854775808,"carbonModifiers":0})"), false);
    row("shortcut code just below 64 bits",
        item(R"("shortcut":{"carbonKeyCode":-9223372036854775809,"carbonModifiers":0})"), false);
    row("shortcut code beyond a double",
        item(R"("shortcut":{"carbonKeyCode":1e400,"carbonModifiers":0})"), false);
    row("number beyond a double under an unknown key", item(R"("future":[-1e400])"), false);
    row("number that rounds to zero", item(R"("tiny":1e-400)"), false);
    row("subnormal number", item(R"("tiny":4.9e-324)"), false);
    row("nesting of 600 levels",
        "{\"deep\":" + nested(600) + ",\"version\":2,\"groups\":[],\"items\":[]}", false);
    // Repeated known keys are left to the tree reader, including when the first value alone would
    // already fail.
    row("key of an entry twice", item(R"("name":"A","name":"B")"), false);
    row("key of an entry twice, the first one wrong", item(R"("autoStart":"x","autoStart":true)"),
        false);
    row("key of a shortcut twice",
        item(R"("shortcut":{"carbonKeyCode":1,"carbonModifiers":2,"carbonKeyCode":3})"), false);
    row("key of a group twice",
        R"({"version":2,"groups":[{"id":"11111111-2222-3333-4444-555555555555","name":"A",
        "symbol":"s","name":"B"}],"items":[]})",
        false);
    // A repeated top-level list is left to the tree reader as well.
    row("items twice", R"({"version":2,"groups":[],"items":[],"items":[{}]})", false);
}

} // namespace

// Runs the tests under a QCoreApplication, without a GUI application object.
QTEST_GUILESS_MAIN(TestStoreFileDecoder)
#include "tst_storefiledecoder.moc"
