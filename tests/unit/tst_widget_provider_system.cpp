// The machine facts of the system bar: which interface address counts as the machine's IPv4
// address, the free space of the root file system, and how a byte count is written.

#include "support/fixednetworkinterfaces.h"
#include "widget/bytecount.h"
#include "widget/systeminfo.h"

#include <QTest>
#include <sys/statvfs.h>

using SystemInfo::InterfaceAddress;

Q_DECLARE_METATYPE(QList<InterfaceAddress>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

InterfaceAddress v4(const QString &name, const QString &address, bool up = true,
                    bool loopback = false)
{
    return {name, InterfaceAddress::Family::IPv4, up, loopback, address};
}

InterfaceAddress other(const QString &name)
{
    return {name, InterfaceAddress::Family::Other, true, false, std::nullopt};
}

} // namespace

class TestWidgetSystemInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chooseIPv4_data()
    {
        QTest::addColumn<QList<InterfaceAddress>>("list");
        QTest::addColumn<std::optional<QString>>("expected");
        const std::optional<QString> none;
        const auto some = [](const char *text) { return std::optional<QString>(text); };

        QTest::newRow("empty list") << QList<InterfaceAddress>() << none;
        QTest::newRow("one wired interface")
            << QList{v4("enp0s31f6", "192.168.1.20")} << some("192.168.1.20");
        QTest::newRow("en10 comes before en2")
            << QList{v4("en2", "10.0.0.2"), v4("en10", "10.0.0.10")} << some("10.0.0.10");
        QTest::newRow("plain character order across prefixes")
            << QList{v4("wlp3s0", "192.168.0.7"), v4("eth0", "10.0.0.9"), v4("enx1", "10.0.0.1")}
            << some("10.0.0.1");
        QTest::newRow("equal names: the earlier stays")
            << QList{v4("eth0", "10.0.0.1"), v4("eth0", "10.0.0.2")} << some("10.0.0.1");
        QTest::newRow("only link-local addresses")
            << QList{v4("en0", "169.254.1.1"), v4("wlan0", "169.254.200.3")} << none;
        QTest::newRow("link-local skipped, the next kept")
            << QList{v4("en0", "169.254.9.9"), v4("en1", "192.168.2.2")} << some("192.168.2.2");
        QTest::newRow("169.254 elsewhere in the address is fine")
            << QList{v4("en0", "10.169.254.1")} << some("10.169.254.1");
        QTest::newRow("loopback named en is skipped")
            << QList{v4("en0", "10.1.1.1", true, true), v4("en1", "10.1.1.2")} << some("10.1.1.2");
        QTest::newRow("interface down is skipped")
            << QList{v4("en0", "10.0.0.1", false), v4("wlan0", "192.168.1.5")}
            << some("192.168.1.5");
        QTest::newRow("other names are skipped")
            << QList{v4("lo", "127.0.0.1", true, true), v4("docker0", "172.17.0.1"),
                     v4("tailscale0", "100.64.0.1"), v4("virbr0", "192.168.122.1"),
                     v4("ven0", "10.9.9.9")}
            << none;
        QTest::newRow("IPv6 entries are skipped")
            << QList{other("en0"), v4("en1", "10.2.2.2")} << some("10.2.2.2");
        QTest::newRow("entry without address is skipped")
            << QList{InterfaceAddress{"en0", InterfaceAddress::Family::None, true, false, {}},
                     v4("en3", "10.3.3.3")}
            << some("10.3.3.3");
        QTest::newRow("unconvertible address is skipped")
            << QList{InterfaceAddress{"en0", InterfaceAddress::Family::IPv4, true, false, {}},
                     v4("en4", "10.4.4.4")}
            << some("10.4.4.4");
        QTest::newRow("entry without name is skipped") << QList{v4("", "10.0.0.1")} << none;
    }

    void chooseIPv4()
    {
        QFETCH(QList<InterfaceAddress>, list);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(SystemInfo::chooseIPv4(list), expected);
    }

    // The address of the system bar is chosen from the list the platform gives, read anew for
    // each question.
    void localIPv4ChoosesFromThePlatformList_data() { chooseIPv4_data(); }

    void localIPv4ChoosesFromThePlatformList()
    {
        QFETCH(QList<InterfaceAddress>, list);
        QFETCH(std::optional<QString>, expected);
        const FixedNetworkInterfaces interfaces(list);
        QCOMPARE(SystemInfo::localIPv4(), expected);
        QCOMPARE(SystemInfo::localIPv4(), expected);
        QCOMPARE(interfaces.asked, 2);
    }

    void liveInterfaceList()
    {
        const QList<InterfaceAddress> list = NetworkInterfaces::shared().addresses();
        QVERIFY(!list.isEmpty());
        // Every machine has a loopback interface with 127.0.0.1.
        const bool loopback = std::any_of(list.cbegin(), list.cend(), [](const auto &entry) {
            return entry.loopback && entry.address == QStringLiteral("127.0.0.1");
        });
        QVERIFY(loopback);
        QCOMPARE(SystemInfo::localIPv4(), SystemInfo::chooseIPv4(list));
    }

    void byteCount_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0 Byte";
        QTest::newRow("one byte") << qint64(1) << "1 Byte";
        QTest::newRow("999 bytes") << qint64(999) << "999 Byte";
        QTest::newRow("1000 bytes") << qint64(1000) << "1 kB";
        QTest::newRow("kB without decimals") << qint64(1499) << "1 kB";
        QTest::newRow("kB rounded up") << qint64(1501) << "2 kB";
        QTest::newRow("150 kB") << qint64(150000) << "150 kB";
        QTest::newRow("below a MB") << qint64(999499) << "999 kB";
        QTest::newRow("rounds up into MB") << qint64(999500) << "1 MB";
        QTest::newRow("MB with one decimal") << qint64(4260000) << "4,3 MB";
        QTest::newRow("100 MB") << qint64(100000000) << "100 MB";
        QTest::newRow("rounds up into GB") << qint64(999999999) << "1 GB";
        QTest::newRow("GB with a trailing zero left out") << qint64(12300000000) << "12,3 GB";
        QTest::newRow("GB with two decimals") << qint64(12345678901) << "12,35 GB";
        QTest::newRow("1,05 GB") << qint64(1050000000) << "1,05 GB";
        QTest::newRow("typical disk") << qint64(500107862016) << "500,11 GB";
        QTest::newRow("one TB") << qint64(1000000000000) << "1 TB";
        QTest::newRow("PB") << qint64(2500000000000000) << "2,5 PB";
        QTest::newRow("largest count") << std::numeric_limits<qint64>::max() << "9,22 EB";
        QTest::newRow("negative") << qint64(-2000) << "-2 kB";
        QTest::newRow("smallest count") << std::numeric_limits<qint64>::min() << "-9,22 EB";
    }

    void byteCount()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(ByteCount::fileStyle(bytes), text);
    }

    void freeSpaceText()
    {
        QCOMPARE(SystemInfo::freeSpaceText(12300000000), QStringLiteral("12,3 GB frei"));
        QCOMPARE(SystemInfo::freeSpaceText(999), QStringLiteral("999 Byte frei"));
    }

    void freeSpaceOfTheRootFileSystem()
    {
        const auto free = SystemInfo::freeSpace();
        QVERIFY(free);
        QVERIFY(*free >= 0);
        struct statvfs root;
        QCOMPARE(::statvfs("/", &root), 0);
        QVERIFY(*free <= qint64(root.f_blocks) * qint64(root.f_frsize));
    }
};

QTEST_GUILESS_MAIN(TestWidgetSystemInfo)
#include "tst_widget_provider_system.moc"
