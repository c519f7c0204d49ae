// Random feeds survive encoding and decoding unchanged, including the extreme 64-bit integers and
// floating-point values and texts that need escaping.

#include "support/widgetrecords.h"

#include <QRandomGenerator>
#include <QTest>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Draws every value from one seeded generator, so a seed always gives the same sequence of feeds,
// and each call to feed() continues the sequence rather than repeating it.
class FeedGenerator
{
public:
    explicit FeedGenerator(quint32 seed)
        : m_random(seed)
    {
    }

    // Builds one feed with zero to six groups and zero to twelve items; the status is left at its
    // default half of the time, and the two flags are each absent half the time.
    WidgetData feed()
    {
        WidgetData data;
        for (int i = count(6); i > 0; --i)
            data.groups.append(WidgetGroup{text(), text(), text()});
        for (int i = count(12); i > 0; --i)
            data.items.append(item());
        if (chance())
            data.status = status();
        data.showDisk = maybe<bool>([this] { return chance(); });
        data.showNetwork = maybe<bool>([this] { return chance(); });
        return data;
    }

private:
    // bounded(2) yields 0 or 1, so this is an even coin.
    bool chance() { return m_random.bounded(2) == 1; }
    // bounded() excludes its upper bound, so count(6) gives 0 through 6 and zero counts are
    // exercised too.
    int count(int most) { return int(m_random.bounded(most + 1)); }

    // The first coin decides presence, and make() is only called when the value is present. An
    // absent value therefore uses one draw, and a present one uses that draw plus whatever make()
    // draws.
    template <typename T, typename Make>
    std::optional<T> maybe(Make make)
    {
        if (chance())
            return std::nullopt;
        return make();
    }

    QString text()
    {
        // Plain letters, everything JSON escapes, line breaks, non-ASCII in two, three and four
        // UTF-8 bytes, and the characters that are easy to get wrong: NUL, BOM, U+2028.
        static const QList<char32_t> special{U'/',  U'"',   U'\\',   U'\n',    U'\r',  U'\t',
                                             U'\b', U'\f',  0x01,    0x1F,     0x7F,   0,
                                             U'ä',  U'ß',   U'€',    0xFEFF,   0x2028, 0x2029,
                                             0x85,  0x00A0, 0x1F600, 0x10FFFF, U'{',   U'}'};
        // Holds zero to ten code points, each a lowercase ASCII letter or an entry from the
        // special list with equal odds.
        QString result;
        for (int i = count(10); i > 0; --i) {
            const char32_t c = chance() ? U'a' + char32_t(m_random.bounded(26))
                                        : special.at(m_random.bounded(int(special.size())));
            // Passing the length keeps a 0 code point as a character. Code points above U+FFFF
            // become a surrogate pair, so the result can hold more UTF-16 units than code points.
            result.append(QString::fromUcs4(&c, 1));
        }
        return result;
    }

    qint64 integer()
    {
        static const QList<qint64> extremes{std::numeric_limits<qint64>::min(),
                                            std::numeric_limits<qint64>::min() + 1,
                                            -9007199254740993,
                                            -1,
                                            0,
                                            1,
                                            65535,
                                            9007199254740992,
                                            9007199254740993,
                                            std::numeric_limits<qint64>::max() - 1,
                                            std::numeric_limits<qint64>::max()};
        // Three sources with equal odds: a listed extreme, any 64-bit pattern including negatives,
        // or a small value.
        switch (m_random.bounded(3)) {
        // The list holds both ends of the qint64 range and their direct neighbours, which a
        // conversion through double would lose.
        case 0: return extremes.at(m_random.bounded(int(extremes.size())));
        case 1: return qint64(m_random.generate64());
        // The upper bound is exclusive, so this gives -5 through 99.
        default: return m_random.bounded(-5, 100);
        }
    }

    double real()
    {
        static const QList<double> extremes{0.0,
                                            -0.0,
                                            std::numeric_limits<double>::denorm_min(),
                                            DBL_MIN,
                                            DBL_MAX,
                                            -DBL_MAX,
                                            DBL_EPSILON,
                                            0.1,
                                            1e15 - 1,
                                            1e15,
                                            9007199254740994.0,
                                            9223372036854775808.0,
                                            -9223372036854775808.0,
                                            1e300};
        switch (m_random.bounded(3)) {
        // The list includes both zeros, the smallest subnormal and both ends of the finite double
        // range.
        case 0: return extremes.at(m_random.bounded(int(extremes.size())));
        case 1: {
            // Any finite bit pattern.
            double value;
            // Redraws only while the exponent bits are all set (infinity or NaN), which is rare,
            // so the loop ends quickly. memcpy reinterprets the bits without breaking aliasing
            // rules.
            do {
                const quint64 bits = m_random.generate64();
                std::memcpy(&value, &bits, sizeof value);
            } while (!std::isfinite(value));
            return value;
        }
        // Uniform in [1.6e9, 1.7e9) because generateDouble() returns [0, 1); these values carry a
        // fraction.
        default: return 1.6e9 + m_random.generateDouble() * 1e8;
        }
    }

    WidgetItem item()
    {
        WidgetItem item;
        item.id = text();
        item.name = text();
        item.isApp = chance();
        item.subtitle = text();
        item.groupID = text();
        item.isRunning = chance();
        item.branch = text();
        // The git counters take any integer from integer(), including negative and extreme values.
        item.gitChanges = integer();
        item.gitAhead = integer();
        item.gitBehind = integer();
        return item;
    }

    WidgetStatus status()
    {
        WidgetStatus status;
        // Up to four ports, whose numbers also come from integer() and so can be negative or huge.
        for (int i = count(4); i > 0; --i)
            status.ports.append(WidgetStatus::Port{integer(), chance()});
        status.tailscale = maybe<bool>([this] { return chance(); });
        for (int i = count(4); i > 0; --i) {
            status.hosts.append(
                WidgetStatus::Host{text(), chance(), maybe<QString>([this] { return text(); })});
        }
        // Nested optionals: the backup may be absent, or present with each of its three fields
        // absent on its own.
        status.backup = maybe<WidgetStatus::Backup>([this] {
            return WidgetStatus::Backup{maybe<double>([this] { return real(); }),
                                        maybe<bool>([this] { return chance(); }),
                                        maybe<qint64>([this] { return integer(); })};
        });
        return status;
    }

    // Shared by every helper, so the order of calls above fixes which values a seed produces.
    QRandomGenerator m_random;
};

} // namespace

class TestWidgetRoundTrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void randomFeeds_data()
    {
        QTest::addColumn<quint32>("seed");
        // Four rows, and each runs 100 feeds from its own seed, so a failure can be reproduced
        // from the row name and feed index.
        for (const quint32 seed : {1u, 7u, 2024u, 65537u})
            QTest::addRow("seed %u", seed) << seed;
    }

    void randomFeeds()
    {
        QFETCH(quint32, seed);

        FeedGenerator generator(seed);
        // One generator for the whole loop, so every feed in a row differs from the others.
        for (int i = 0; i < 100; ++i) {
            const WidgetData data = generator.feed();
            const auto encoded = data.encode();
            QVERIFY2(encoded, qPrintable(QStringLiteral("feed %1 did not encode").arg(i)));
            QString error;
            const auto decoded = WidgetData::decode(*encoded, &error);
            // On failure the message carries the decoder's error and the encoded text, so the bad
            // input can be seen.
            QVERIFY2(decoded, qPrintable(QStringLiteral("feed %1: %2\n%3")
                                             .arg(i)
                                             .arg(error, QString::fromUtf8(*encoded))));
            // describe() lists how the decoded feed differs from the generated one.
            QVERIFY2(WidgetRecords::sameData(*decoded, data),
                     QByteArray("feed " + QByteArray::number(i)
                                + " changed:" + WidgetRecords::describe(*decoded, data))
                         .constData());
            // Writing what was read gives the same bytes again.
            QCOMPARE(decoded->encode().value_or(QByteArray()), *encoded);
        }
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestWidgetRoundTrip)
#include "tst_widgetroundtrip.moc"
