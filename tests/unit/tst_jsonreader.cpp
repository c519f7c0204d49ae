// The strict JSON reader: a table of texts that are JSON (RFC 8259) and of texts that are not,
// among them everything QJsonDocument alone would let through.

#include "common/jsonreader.h"
#include "common/jsonsyntax.h"

#include <QJsonDocument>
#include <QTest>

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
