// The status settings: the ports and hosts read from the user's texts, and the stored JSON form.

#include "core/statussettings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using Hosts = QList<StatusSettings::Host>;

// Qt Test reads these private slots as test functions. Each slot ending in _data fills a table of
// rows, and the slot of the same name without that ending then runs once per row. It fetches the
// columns by the names and types given to addColumn.
class TestStatusSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows show the rules of ports(). Separators are comma, semicolon, space and LF. A number
    // that repeats keeps only its first place, so "8080, 3000;8080" gives 8080, 3000. A single
    // leading plus is accepted, while minus signs, 0, values above 65535 and words are dropped.
    void ports_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("ports");

        QTest::newRow("empty") << QString() << QList<int>{};
        QTest::newRow("separators, repeats, signs, range, words")
            << QStringLiteral("8080, 3000;8080\n+22 -1 0 65536 web") << QList<int>{8080, 3000, 22};
        // Leading zeros do not make a different number: "0080" counts as 80.
        QTest::newRow("leading zeros") << QStringLiteral("0080 00443") << QList<int>{80, 443};
        QTest::newRow("separators at both ends and in a row")
            << QStringLiteral(",; 80,,;;  443 \n") << QList<int>{80, 443};
        // A 20-digit number must be dropped rather than wrap around into something that passes the
        // 1..65535 check.
        QTest::newRow("bounds") << QStringLiteral("1 65535 65536 99999999999999999999")
                                << QList<int>{1, 65535};
        // A token that holds a tab is not split, so the whole "80\t443" is dropped and nothing is
        // kept.
        QTest::newRow("tab is no separator") << QStringLiteral("80\t443") << QList<int>{};
        // Splitting works on whole characters as the user sees them, and CR LF counts as a single
        // one. That character is not a separator, so "80\r\n443" stays one token that is not a
        // number.
        QTest::newRow("CR LF is one character, no separator")
            << QStringLiteral("80\r\n443") << QList<int>{};
        QTest::newRow("CR is no separator") << QStringLiteral("80\r443 22") << QList<int>{22};
        // The space joined with U+0301 counts as one character, which is not a plain space. So "80
        // ́443" stays one bad token, and only 22 is left.
        QTest::newRow("blank with a combining mark is one character")
            << QStringLiteral("80 \u0301443 22") << QList<int>{22};
        QTest::newRow("sign alone, two signs, inner sign")
            << QStringLiteral("+ -- +-80 8-0 ++80 81") << QList<int>{81};
        // Only ASCII digits count. The first token uses Arabic-Indic digits and is dropped.
        QTest::newRow("non-ASCII digits") << QStringLiteral("\u0668\u0660 90") << QList<int>{90};
    }

    void ports()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, ports);
        StatusSettings settings;
        settings.portsText = text;
        // QCOMPARE on the lists checks their order as well, so ports must come back in the order
        // they first appear in the text.
        QCOMPARE(settings.ports(), ports);
    }

    // hosts() reads one entry per line, as "name = URL" or as a URL alone. Only http and https
    // URLs with a host are kept. Without a name, the host becomes the name, written in lower case.
    void hosts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Hosts>("hosts");

        // This builds the expected Host from a name and a URL text, so the rows stay short.
        const auto host = [](const QString &name, const QString &url) {
            return StatusSettings::Host{name, QUrl(url)};
        };
        const QString site = QStringLiteral("https://example.com/health");

        QTest::newRow("empty") << QString() << Hosts{};
        QTest::newRow("name = URL") << QStringLiteral("Shop = https://example.com/health")
                                    << Hosts{host(QStringLiteral("Shop"), site)};
        QTest::newRow("=URL takes the host as name")
            << QStringLiteral("=https://example.com/health")
            << Hosts{host(QStringLiteral("example.com"), site)};
        QTest::newRow("URL alone takes the host as name")
            << QStringLiteral("  http://intranet:8080/  ")
            << Hosts{host(QStringLiteral("intranet"), QStringLiteral("http://intranet:8080/"))};
        QTest::newRow("only = lines are skipped, the next lines are read")
            << QStringLiteral("=\n===\nA = http://a.test")
            << Hosts{host(QStringLiteral("A"), QStringLiteral("http://a.test"))};
        QTest::newRow("leading = do not use up the cut")
            << QStringLiteral("==A==http://a.test/?x=1") << Hosts{};
        QTest::newRow("URL with = and no name is cut and skipped")
            << QStringLiteral("https://example.com/?q=1") << Hosts{};
        QTest::newRow("the same URL with a name is taken whole")
            << QStringLiteral("Suche = https://example.com/?q=1&r=2")
            << Hosts{host(QStringLiteral("Suche"), QStringLiteral("https://example.com/?q=1&r=2"))};
        QTest::newRow("name = is skipped") << QStringLiteral("Shop =") << Hosts{};
        // Here a space comes before the '=', so it is not a leading '='. The cut happens there,
        // and the name is the empty text.
        QTest::newRow("empty name is kept")
            << QStringLiteral(" = https://example.com/health") << Hosts{host(QString(), site)};
        QTest::newRow("other schemes, no host, plain words")
            << QStringLiteral("ftp://example.com\nfile:///etc/hosts\nhttp://\nhttp:///x\n"
                              "nur Worte\nexample.com")
            << Hosts{};
        QTest::newRow("scheme in capitals") << QStringLiteral("HTTPS://EXAMPLE.COM/health")
                                            << Hosts{host(QStringLiteral("example.com"), site)};
        // Line breaks accepted: CR LF, U+2028, U+2029, VT, FF, CR, NEL and LF. Empty lines between
        // them yield nothing.
        QTest::newRow("every kind of line break, empty lines dropped")
            << QStringLiteral("a = http://a.test\r\nb = http://b.test\u2028\u2029c = http://c.test"
                              "\x0b"
                              "d = http://d.test\x0c\re = http://e.test\u0085\n\nf = http://f.test")
            << Hosts{host(QStringLiteral("a"), QStringLiteral("http://a.test")),
                     host(QStringLiteral("b"), QStringLiteral("http://b.test")),
                     host(QStringLiteral("c"), QStringLiteral("http://c.test")),
                     host(QStringLiteral("d"), QStringLiteral("http://d.test")),
                     host(QStringLiteral("e"), QStringLiteral("http://e.test")),
                     host(QStringLiteral("f"), QStringLiteral("http://f.test"))};
        QTest::newRow("tabs and Unicode spaces are trimmed")
            << QStringLiteral("\t\u00a0Wiki\u2003=\u3000http://wiki.test\t")
            << Hosts{host(QStringLiteral("Wiki"), QStringLiteral("http://wiki.test"))};
        QTest::newRow("bad lines hide no good ones")
            << QStringLiteral("ftp://x.test\nOK = http://ok.test\nkaputt =\n=\nhttp://zwei.test")
            << Hosts{host(QStringLiteral("OK"), QStringLiteral("http://ok.test")),
                     host(QStringLiteral("zwei.test"), QStringLiteral("http://zwei.test"))};
    }

    void hosts()
    {
        QFETCH(QString, text);
        QFETCH(Hosts, hosts);
        StatusSettings settings;
        settings.hostsText = text;
        const Hosts parsed = settings.hosts();
        QCOMPARE(parsed.size(), hosts.size());
        // Each entry is checked field by field. URLs are compared as their fully encoded text, so
        // two URLs are equal when they encode to the same string.
        for (qsizetype i = 0; i < parsed.size(); ++i) {
            QCOMPARE(parsed.at(i).name, hosts.at(i).name);
            QCOMPARE(parsed.at(i).url.toString(QUrl::FullyEncoded),
                     hosts.at(i).url.toString(QUrl::FullyEncoded));
        }
    }

    void leadingEqualsThenNameThenUrl()
    {
        StatusSettings settings;
        settings.hostsText = QStringLiteral("==Name= http://a.test/?x=1");
        const Hosts parsed = settings.hosts();
        QCOMPARE(parsed.size(), 1);
        QCOMPARE(parsed.first().name, QStringLiteral("Name"));
        QCOMPARE(parsed.first().url.toString(), QStringLiteral("http://a.test/?x=1"));
    }

    void encodesAllSixKeysCompactInFieldOrder()
    {
        StatusSettings settings;
        settings.portsText = QStringLiteral("3000, 8080");
        settings.hostsText = QStringLiteral("Shop = https://example.com/\n");
        settings.tailscale = true;
        settings.showNetwork = false;
        // The output is compact JSON with keys in field order. Slashes are escaped as "\/", and
        // the trailing newline is escaped as "\n".
        QCOMPARE(settings.toJson(),
                 QByteArray(R"({"showDisk":true,"showNetwork":false,"portsText":"3000, 8080",)"
                            R"("tailscale":true,"timeMachine":false,)"
                            R"("hostsText":"Shop = https:\/\/example.com\/\n"})"));
        // fromJson returns an optional. Comparing it with a value holds only when a value is
        // present and equal, so this also proves that decoding succeeded.
        QCOMPARE(StatusSettings::fromJson(settings.toJson()), settings);
    }

    // Keys that are missing or null take their defaults, and unknown keys are ignored. A known key
    // with the wrong type fails the whole decode, and so do input that is not a JSON object and
    // empty input. The expected column is read only in rows where ok is true.
    void decodes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<StatusSettings>("expected");

        StatusSettings defaults;
        StatusSettings some;
        some.showDisk = false;
        some.portsText = QStringLiteral("22");
        some.timeMachine = true;

        QTest::newRow("empty object: defaults") << QByteArray("{}") << true << defaults;
        QTest::newRow("nulls take the defaults")
            << QByteArray(R"({"showDisk":null,"portsText":null,"hostsText":null})") << true
            << defaults;
        QTest::newRow("some keys, others default, unknown ignored")
            << QByteArray(R"({"showDisk":false,"portsText":"22","timeMachine":true,"x":[1]})")
            << true << some;
        QTest::newRow("portsText a number fails")
            << QByteArray(R"({"portsText":3000})") << false << defaults;
        QTest::newRow("showDisk a text fails")
            << QByteArray(R"({"showDisk":"false"})") << false << defaults;
        QTest::newRow("tailscale a number fails")
            << QByteArray(R"({"tailscale":1})") << false << defaults;
        QTest::newRow("an array fails") << QByteArray("[]") << false << defaults;
        QTest::newRow("no JSON fails") << QByteArray("showDisk=true") << false << defaults;
        QTest::newRow("empty text fails") << QByteArray() << false << defaults;
    }

    void decodes()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(StatusSettings, expected);
        const std::optional<StatusSettings> decoded = StatusSettings::fromJson(json);
        QCOMPARE(decoded.has_value(), ok);
        // *decoded is read only when ok is true; in the rows that fail, nothing is dereferenced.
        if (ok)
            QCOMPARE(*decoded, expected);
    }

    void equalityComparesEveryField()
    {
        StatusSettings a;
        StatusSettings b;
        QVERIFY(a == b);
        b.hostsText = QStringLiteral("x");
        QVERIFY(a != b);
        // Copying a back into b undoes the hostsText change, so the next check sees only
        // timeMachine differ.
        b = a;
        b.timeMachine = true;
        QVERIFY(a != b);
    }
};

// The suite runs without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestStatusSettings)
#include "tst_statussettings.moc"
