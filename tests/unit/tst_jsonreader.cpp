// The strict JSON reader: a table of texts that are JSON (RFC 8259) and of texts that are not,
// among them everything QJsonDocument alone would let through.

#include "common/jsonreader.h"
#include "common/jsonsyntax.h"
#include "common/jsontree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <cmath>

class TestJsonReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void texts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("qtAccepts"); // what QJsonDocument says on its own

        const auto row = [](const char *name, const QByteArray &text, bool valid, bool qt) {
            QTest::newRow(name) << text << valid << qt;
        };
        // Valid.
        row("empty object", "{}", true, true);
        row("empty array", "[]", true, true);
        row("white space around and inside", " \t\r\n{ \"a\" : [ 1 , 2 ] }\n", true, true);
        row("nested", R"({"a":{"b":[{"c":[[],{}]}]}})", true, true);
        row("literals", "[true,false,null]", true, true);
        row("numbers", "[0,-0,1,-1,10,0.5,-0.5,1e5,1E5,1e+5,1e-5,1.5e10,123456789012]", true, true);
        row("64-bit integers", "[9223372036854775807,-9223372036854775808]", true, true);
        // Not raw strings: moc cannot read an escaped quote inside one.
        row("all escapes", "[\"\\\" \\\\ \\/ \\b \\f \\n \\r \\t \\u0041 \\u00e9 \\uFFFF\"]", true,
            true);
        row("escaped NUL", R"(["\u0000"])", true, true);
        row("surrogate pair", R"(["\ud83d\ude00"])", true, true);
        row("upper-case hex", R"(["\uD83D\uDE00"])", true, true);
        row("UTF-8 text", "[\"M\xc3\xbcller \xe2\x82\xac \xf0\x9f\x98\x80\"]", true, true);
        row("DEL is no control character", "[\"\x7f\"]", true, true);
        row("byte-order mark", "\xef\xbb\xbf{\"a\":1}", true, true);
        row("U+FEFF starting a string", "[\"\xef\xbb\xbfx\",\"\\ufeffy\"]", true, true);
        row("U+FEFF starting a name", "{\"\xef\xbb\xbfk\":\"\xef\xbb\xbf\"}", true, true);
        row("byte-order mark and U+FEFF", "\xef\xbb\xbf[\"\xef\xbb\xbf\"]", true, true);
        row("empty names", R"({"":1,"a":{"":""}})", true, true);
        row("duplicate names", R"({"a":1,"a":[2]})", true, true);
        row("numbers that are no 64-bit integers",
            "[9223372036854775808,-9223372036854775809,123456789012345678901234567890,1.0,-0.0,"
            "1e0,5E-1,1.7976931348623157e308,4.9e-324]",
            true, true);

        // JSON that QJsonDocument refuses as a whole.
        row("number beyond a double", R"({"a":1e400,"b":-1e400,"c":[2]})", true, false);
        row("number below a double", R"({"a":1e-400,"b":-2.5e-999})", true, false);
        row("a long number", "[" + QByteArray(400, '9') + "]", true, false);
        row("nesting deeper than QJsonDocument goes",
            QByteArray(5000, '[') + "1" + QByteArray(5000, ']'), true, false);

        // Not JSON, although QJsonDocument accepts it.
        row("raw tab in a string", "[\"a\tb\"]", false, true);
        row("raw line feed in a string", "[\"a\nb\"]", false, true);
        row("raw NUL in a string", QByteArray("[\"a\0b\"]", 7), false, true);
        row("escape \\x", R"(["\x41"])", false, true);
        row("escape \\a", R"(["\a"])", false, true);
        row("escape \\'", "[\"\\'\"]", false, true);
        row("number .5", "[.5]", false, true);
        row("number 1.", "[1.]", false, true);
        row("number 1.e5", "[1.e5]", false, true);
        row("lone high surrogate", R"(["\ud800"])", false, true);
        row("lone low surrogate", R"(["\udc00"])", false, true);
        row("high surrogate then text", R"(["\ud800x"])", false, true);
        row("two high surrogates", R"(["\ud800\ud800"])", false, true);

        // Not JSON, and QJsonDocument knows.
        row("number 01", "[01]", false, false);
        row("number -01", "[-01]", false, false);
        row("number +1", "[+1]", false, false);
        row("number -", "[-]", false, false);
        row("number 1e", "[1e]", false, false);
        row("number 1e+", "[1e+]", false, false);
        row("hexadecimal", "[0x10]", false, false);
        row("Infinity", "[Infinity]", false, false);
        row("short \\u", R"(["\u12"])", false, false);
        row("trailing comma in an array", "[1,]", false, false);
        row("trailing comma in an object", R"({"a":1,})", false, false);
        row("name without quotes", "{a:1}", false, false);
        row("single quotes", "['a']", false, false);
        row("form feed as white space", "[\f1]", false, false);
        row("two values", "[1] [2]", false, false);
        row("text after the value", "{}x", false, false);
        row("unterminated string", "[\"abc", false, false);
        row("unclosed array", "[1,2", false, false);
        row("mismatched brackets", "[1}", false, false);
        row("empty text", "", false, false);
        row("only white space", " \n", false, false);
        row("misspelt literal", "[tru]", false, false);
        row("invalid UTF-8", "[\"\xff\"]", false, false);
        row("overlong UTF-8", "[\"\xc0\xaf\"]", false, false);
        row("UTF-8 surrogate", "[\"\xed\xa0\x80\"]", false, false);
        row("UTF-8 above U+10FFFF", "[\"\xf4\x90\x80\x80\"]", false, false);
        row("truncated UTF-8", "[\"\xe2\x82\"]", false, false);
    }

    void texts()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QFETCH(bool, qtAccepts);

        // The rows above "Not JSON, although QJsonDocument accepts it" are why this reader
        // exists: keep them honest.
        QJsonParseError qtError;
        QJsonDocument::fromJson(text, &qtError);
        QCOMPARE(qtError.error == QJsonParseError::NoError, qtAccepts);

        QString error;
        QCOMPARE(JsonSyntax::check(text, &error), valid);
        QCOMPARE(error.isEmpty(), valid);
        const auto value = JsonReader::parse(text, &error);
        QCOMPARE(value.has_value(), valid);
        if (!valid)
            QVERIFY2(error.contains(QStringLiteral(" at offset ")), qPrintable(error));
    }

    // Every valid text that QJsonDocument reads as written gives the same value through our
    // own reader, which takes over where QJsonDocument would not.
    void ownReaderMatchesQt_data() { texts_data(); }

    void ownReaderMatchesQt()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QFETCH(bool, qtAccepts);
        // Only the texts that QJsonDocument reads as written can be compared.
        JsonSyntax::Findings findings;
        if (!valid || !qtAccepts || !JsonSyntax::check(text, nullptr, &findings)
            || findings.stringStartsWithMark)
            return;
        const QJsonDocument document = QJsonDocument::fromJson(text);
        const QJsonValue qt =
            document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        const QJsonValue own = JsonTree::build(text);
        QCOMPARE(own, qt);
        QCOMPARE(QJsonDocument(own.toArray()).toJson(), QJsonDocument(qt.toArray()).toJson());
        QCOMPARE(QJsonDocument(own.toObject()).toJson(), QJsonDocument(qt.toObject()).toJson());
    }

    // U+FEFF is a character wherever a string holds it; only the mark before the whole text is
    // none.
    void markStartingAStringIsKept()
    {
        const QString mark(QChar(0xFEFF));
        const auto value =
            JsonReader::parse("\xef\xbb\xbf{\"\xef\xbb\xbfname\":\"\xef\xbb\xbf\xef\xbb\xbfx\","
                              "\"list\":[\"\xef\xbb\xbf\",\"a\xef\xbb\xbf\",\"\\ufeff\\n\"],"
                              "\"n\":5,\"t\":true,\"z\":null}");
        QVERIFY(value);
        QJsonObject expected{{mark + QStringLiteral("name"), mark + mark + QStringLiteral("x")},
                             {QStringLiteral("list"), QJsonArray{mark, QStringLiteral("a") + mark,
                                                                 mark + QStringLiteral("\n")}},
                             {QStringLiteral("n"), 5},
                             {QStringLiteral("t"), true},
                             {QStringLiteral("z"), QJsonValue::Null}};
        QCOMPARE(value->toObject(), expected);
        QCOMPARE(JsonReader::toInteger(value->toObject().value(QStringLiteral("n"))), 5);
    }

    // A number beyond a double is held as an infinity of its sign: no reader takes it for a
    // number, and the rest of the document reads as usual.
    void numberBeyondADouble()
    {
        const auto value = JsonReader::parse(
            R"({"big":1e400,"negative":-1e400,"tiny":1e-400,"half":0.5,"n":7,"list":[1e999]})");
        QVERIFY(value);
        const QJsonObject object = value->toObject();
        QCOMPARE(object.value(QStringLiteral("big")).toDouble(),
                 std::numeric_limits<double>::infinity());
        QCOMPARE(object.value(QStringLiteral("negative")).toDouble(),
                 -std::numeric_limits<double>::infinity());
        QCOMPARE(object.value(QStringLiteral("tiny")).toDouble(), 0.0);
        QCOMPARE(object.value(QStringLiteral("half")).toDouble(), 0.5);
        QCOMPARE(JsonReader::toInteger(object.value(QStringLiteral("n"))), 7);
        QCOMPARE(JsonReader::toInteger(object.value(QStringLiteral("big"))), std::nullopt);

        JsonReader::ObjectReader reader(*value, QStringLiteral("document"));
        QCOMPARE(reader.optionalInteger(QStringLiteral("n")), 7);
        QCOMPARE(reader.optionalDouble(QStringLiteral("half")), 0.5);
        QVERIFY(reader.ok());
        QCOMPARE(reader.optionalDouble(QStringLiteral("big")), std::nullopt);
        QCOMPARE(reader.error(), QStringLiteral("document: \"big\" is not a number"));
        JsonReader::ObjectReader integers(*value, QStringLiteral("document"));
        (void)integers.integer(QStringLiteral("negative"));
        QCOMPARE(integers.error(), QStringLiteral("document: \"negative\" is not an integer"));
    }

    void valuesAreReadExactly()
    {
        const auto value = JsonReader::parse(
            R"({"big":9223372036854775807,"small":-9223372036854775808,"text":"\ud83d\ude00\u00e9"})");
        QVERIFY(value);
        const QJsonObject object = value->toObject();
        QCOMPARE(JsonReader::toInteger(object.value(QStringLiteral("big"))),
                 std::numeric_limits<qint64>::max());
        QCOMPARE(JsonReader::toInteger(object.value(QStringLiteral("small"))),
                 std::numeric_limits<qint64>::min());
        QCOMPARE(object.value(QStringLiteral("text")).toString(),
                 QString::fromUtf8("\xf0\x9f\x98\x80\xc3\xa9"));
    }

    void errorNamesTheOffset()
    {
        QString error;
        QVERIFY(!JsonReader::parse(R"({"a":[1,2,.5]})", &error));
        QCOMPARE(error, QStringLiteral("unexpected character at offset 10"));
    }

    // A scalar is JSON, but no document of ours.
    void topLevelMustBeObjectOrArray()
    {
        QVERIFY(JsonSyntax::check("42"));
        QVERIFY(JsonSyntax::check("\"text\""));
        QVERIFY(!JsonReader::parse("42"));
        QVERIFY(!JsonReader::parse("\"text\""));
    }
};

QTEST_MAIN(TestJsonReader)
#include "tst_jsonreader.moc"
