// The widget feed writer when something cannot be written: one log line, the files that the
// widget reads left as consistent as the step allows, and no reload request.

#include "core/widgetsync.h"

#include "platform/fileicons.h"
#include "support/capturinglog.h"
#include "support/feedcontainer.h"
#include "support/filetree.h"
#include "support/recordingwidgetcenter.h"
#include "support/testhome.h"
#include "support/widgetrecords.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <limits>

namespace {

const QString failurePrefix = QStringLiteral("Zandrit: Widget-Sync fehlgeschlagen: ");

struct Fixture
{
    TestHome home;
    CapturingLog log;
    RecordingWidgetCenter center;
};

using FeedContainer::idText;

LaunchItem app(const QString &name)
{
    LaunchItem item;
    item.kind = LaunchKind::Application;
    item.name = name;
    return item;
}

QString iconName(const LaunchItem &item)
{
    return idText(item.id) + QStringLiteral(".png");
}

} // namespace

class TestWidgetSyncFailures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FileIcons::shared(); }

    // Without a container each call writes the one line and nothing else, and asks for no reload.
    void noContainer()
    {
        Fixture f;
        const QString blocker = f.home.path() + QStringLiteral("/blocker");
        TestHome::writeFile(blocker, "a file where a folder should be");
        qputenv("XDG_DATA_HOME", QFile::encodeName(blocker + QStringLiteral("/data")));
        const auto before = FileTree::snapshot(f.home.path());

        ItemGroup group;
        WidgetSync::sync({group}, {app(QStringLiteral("A"))});
        WidgetSync::sync({}, {});

        const QString line = QStringLiteral(
            "Zandrit: App-Group-Container nicht verfügbar (Entitlement/Signatur prüfen)");
        QCOMPARE(f.log.lines, QStringList({line, line}));
        QCOMPARE(FileTree::snapshot(f.home.path()), before);
        QCOMPARE(f.center.kinds, QStringList());
    }

    // An icon that cannot be replaced ends the call at once: the icons written before it stay,
    // later entries get none, nothing is pruned, the previous feed and the old feed file stay,
    // and there is no reload. The line carries the error as plain text.
    void iconWriteFailureKeepsPreviousFeed()
    {
        Fixture f;
        const QString data = f.home.path() + QStringLiteral("/daten 100% %1 %s");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));

        const LaunchItem a = app(QStringLiteral("A"));
        const LaunchItem b = app(QStringLiteral("B"));
        const LaunchItem c = app(QStringLiteral("C"));
        WidgetSync::sync({}, {a, b, c});
        const QByteArray previous = FeedContainer::feedBytes();
        QVERIFY(FeedContainer::feed());
        QCOMPARE(f.center.kinds.size(), 1);
        f.center.kinds.clear();

        QVERIFY(QFile::remove(FeedContainer::iconPath(idText(a.id))));
        QVERIFY(QFile::remove(FeedContainer::iconPath(idText(c.id))));
        // B's icon cannot be replaced: a folder with something in it stands at its name.
        QVERIFY(QFile::remove(FeedContainer::iconPath(idText(b.id))));
        TestHome::writeFile(FeedContainer::iconPath(idText(b.id)) + QStringLiteral("/inside"), "x");
        TestHome::writeFile(FeedContainer::iconsFolder() + QStringLiteral("/stranger.txt"), "x");
        TestHome::writeFile(FeedContainer::legacyFeedPath(), "[]");

        LaunchItem renamed = a;
        renamed.name = QStringLiteral("Umbenannt");
        WidgetSync::sync({ItemGroup()}, {renamed, b, c, app(QStringLiteral("D"))});

        QCOMPARE(f.log.lines.size(), 1);
        const QString line = f.log.lines.first();
        QVERIFY2(line.startsWith(failurePrefix), qPrintable(line));
        QVERIFY2(line.contains(FeedContainer::iconPath(idText(b.id))), qPrintable(line));
        QCOMPARE(FeedContainer::feedBytes(), previous);
        QCOMPARE(f.center.kinds, QStringList());
        QStringList expected = {iconName(a), iconName(b), QStringLiteral("stranger.txt")};
        expected.sort();
        QCOMPARE(FeedContainer::iconNames(), expected);
        QVERIFY(QFileInfo::exists(FeedContainer::legacyFeedPath()));
    }

    // An icons folder that cannot be made ends the call before anything is written.
    void iconsFolderCannotBeMade()
    {
        Fixture f;
        const LaunchItem a = app(QStringLiteral("A"));
        WidgetSync::sync({}, {});
        const QByteArray previous = FeedContainer::feedBytes();
        f.center.kinds.clear();
        QVERIFY(QDir(FeedContainer::iconsFolder()).removeRecursively());
        TestHome::writeFile(FeedContainer::iconsFolder(), "not a folder");

        WidgetSync::sync({}, {a});

        QCOMPARE(f.log.lines.size(), 1);
        QVERIFY2(f.log.lines.first().startsWith(failurePrefix), qPrintable(f.log.lines.first()));
        QVERIFY(f.log.lines.first().contains(FeedContainer::iconsFolder()));
        QCOMPARE(FeedContainer::feedBytes(), previous);
        QCOMPARE(TestHome::readFile(FeedContainer::iconsFolder()), QByteArray("not a folder"));
        QCOMPARE(f.center.kinds, QStringList());
    }

    // A feed that cannot be encoded or written: this call's icons are in place and stale ones
    // already pruned, whatever stood at the feed's name stays, the old feed file stays, and
    // there is no reload.
    void documentFailureKeepsPreviousFeed_data()
    {
        QTest::addColumn<bool>("encodable");
        QTest::newRow("not encodable") << false;
        QTest::newRow("not writable") << true;
    }

    void documentFailureKeepsPreviousFeed()
    {
        QFETCH(bool, encodable);

        Fixture f;
        const LaunchItem a = app(QStringLiteral("A"));
        const LaunchItem b = app(QStringLiteral("B"));
        WidgetSync::sync({}, {a, b});
        f.center.kinds.clear();
        if (encodable) {
            // A folder with something in it stands at the feed's name.
            QVERIFY(QFile::remove(FeedContainer::feedPath()));
            TestHome::writeFile(FeedContainer::feedPath() + QStringLiteral("/inside"), "x");
        }
        const auto before = FileTree::snapshot(FeedContainer::feedPath());
        const QByteArray previous = FeedContainer::feedBytes();
        QVERIFY(QFile::remove(FeedContainer::iconPath(idText(a.id))));
        TestHome::writeFile(FeedContainer::iconsFolder() + QStringLiteral("/.stale"), "x");
        TestHome::writeFile(FeedContainer::legacyFeedPath(), "[]");

        // The one value that cannot be written: a backup time that is no finite number.
        WidgetStatus status;
        if (!encodable)
            status.backup = WidgetRecords::makeBackup(std::numeric_limits<double>::quiet_NaN(),
                                                      false, std::nullopt);
        WidgetSync::detail::sync({}, {a}, status, true, true);

        QCOMPARE(f.log.lines.size(), 1);
        QVERIFY2(f.log.lines.first().startsWith(failurePrefix), qPrintable(f.log.lines.first()));
        QCOMPARE(FeedContainer::iconNames(), QStringList{iconName(a)});
        QCOMPARE(FeedContainer::feedBytes(), previous);
        QCOMPARE(FileTree::snapshot(FeedContainer::feedPath()), before);
        QVERIFY(QFileInfo::exists(FeedContainer::legacyFeedPath()));
        QCOMPARE(f.center.kinds, QStringList());
    }

    // After a failure the next call tries everything again.
    void nextCallRecovers()
    {
        Fixture f;
        const LaunchItem a = app(QStringLiteral("A"));
        TestHome::writeFile(FeedContainer::iconPath(idText(a.id)) + QStringLiteral("/inside"), "x");
        WidgetSync::sync({}, {a});
        QCOMPARE(f.log.lines.size(), 1);
        QVERIFY(!QFileInfo::exists(FeedContainer::feedPath()));

        QVERIFY(QDir(FeedContainer::iconPath(idText(a.id))).removeRecursively());
        WidgetSync::sync({}, {a});
        QCOMPARE(f.log.lines.size(), 1);
        QCOMPARE(FeedContainer::feed()->items.size(), 1);
        QCOMPARE(FeedContainer::iconNames(), QStringList{iconName(a)});
        QCOMPARE(f.center.kinds, QStringList{QStringLiteral("ZandritWidget")});
    }
};

QTEST_MAIN(TestWidgetSyncFailures)
#include "tst_widgetsync_failures.moc"
