// What one change of the store looks at: each entry's folder once, for the widget feed and the
// git refresh together, while the tray menu waits until it is about to show; and only the icons
// whose source or file changed.

#include "app/menucontent.h"
#include "core/gitinfo.h"
#include "core/store.h"
#include "core/storefile.h"
#include "core/widgetsync.h"
#include "platform/fileicons.h"
#include "support/capturinglog.h"
#include "support/feedcontainer.h"
#include "support/recordingloginitem.h"
#include "support/recordingwidgetcenter.h"
#include "support/sampleentries.h"
#include "support/testhome.h"
#include "support/testhotkeys.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>

namespace {

struct Fixture
{
    TestHome home;
    CapturingLog log;
    RecordingWidgetCenter center;
    RecordingLoginItem loginItem;
    TestHotKeys hotKeys;
};

using FeedContainer::idText;

// Terminal entries, each in a folder of its own below the home folder; the first ten folders
// lie in one repository.
QList<LaunchItem> terminals(const TestHome &home, int count)
{
    TestHome::writeFile(home.home() + QStringLiteral("/repo/.git/HEAD"), "ref: refs/heads/main\n");
    QList<LaunchItem> items;
    for (int i = 0; i < count; ++i) {
        LaunchItem item = SampleEntries::make(LaunchKind::Terminal, QStringLiteral("T%1").arg(i));
        item.workingDirectory = i < 10 ? QStringLiteral("~/repo/f%1").arg(i)
                                       : QStringLiteral("~/f%1").arg(i);
        QDir().mkpath(home.home() + item.workingDirectory.mid(1));
        items.append(item);
    }
    return items;
}

} // namespace

class TestStoreChange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FileIcons::shared(); }

    void cleanup() { WidgetSync::detail::setSettleTime(std::chrono::seconds(1)); }

    // A change looks at each entry's folder once; the menu reads the branches when it shows.
    void oneLookAtEachFolder()
    {
        Fixture f;
        QList<LaunchItem> items = terminals(f.home, 30);
        TestHome::writeFile(Store::defaultFilePath(), StoreFile::encode({}, items));
        Store store(Store::defaultFilePath());
        MenuContent menu(store, [](const QString &) {});
        QCOMPARE(menu.menu()->actions().first()->text(), QStringLiteral("T0  \u2387 main"));

        const qint64 before = GitInfo::folderLookups();
        items[3].name = QStringLiteral("umbenannt");
        store.setItems(items);
        QCOMPARE(GitInfo::folderLookups() - before, 30);
        QCOMPARE(FeedContainer::feed()->items.at(3).branch, QStringLiteral("main"));
        QCOMPARE(FeedContainer::feed()->items.at(3).name, QStringLiteral("umbenannt"));

        Q_EMIT menu.menu()->aboutToShow();
        QCOMPARE(GitInfo::folderLookups() - before, 60);
        QCOMPARE(menu.menu()->actions().at(3)->text(), QStringLiteral("umbenannt  \u2387 main"));
        QCOMPARE(f.log.lines, QStringList());
    }

    // A change that leaves every folder as it was looks at none of them again: what the last
    // change found is kept while nothing changes in the folders it looked in. A folder that
    // became a repository, a repository that lost its git directory and a file that became a
    // folder between two changes show in the feed of the next.
    void unchangedFoldersAreNotLookedAtAgain()
    {
        Fixture f;
        const QString home = f.home.home();
        QList<LaunchItem> items = terminals(f.home, 30);
        LaunchItem file = SampleEntries::make(LaunchKind::File, QStringLiteral("A"));
        file.filePath = home + QStringLiteral("/docs/a");
        TestHome::writeFile(file.filePath, "file");
        items.append(file);
        TestHome::writeFile(Store::defaultFilePath(), StoreFile::encode({}, items));
        Store store(Store::defaultFilePath());
        const auto feedItem = [](int index) { return FeedContainer::feed()->items.at(index); };
        QCOMPARE(feedItem(3).branch, QStringLiteral("main"));

        const qint64 looks = GitInfo::fileSystemLooks();
        items[3].name = QStringLiteral("umbenannt");
        store.setItems(items);
        QCOMPARE(GitInfo::fileSystemLooks(), looks);
        QCOMPARE(feedItem(3).name, QStringLiteral("umbenannt"));
        QCOMPARE(feedItem(3).branch, QStringLiteral("main"));
        QCOMPARE(feedItem(30).subtitle, QStringLiteral("docs"));

        TestHome::writeFile(home + QStringLiteral("/f12/.git/HEAD"), "ref: refs/heads/neu\n");
        QVERIFY(QDir(home + QStringLiteral("/repo/.git")).removeRecursively());
        QVERIFY(QFile::remove(file.filePath));
        QVERIFY(QDir().mkpath(file.filePath));
        items[4].name = QStringLiteral("auch umbenannt");
        store.setItems(items);
        QCOMPARE(feedItem(12).branch, QStringLiteral("neu"));
        QCOMPARE(feedItem(3).branch, QString());
        QCOMPARE(feedItem(30).subtitle, QStringLiteral("~/docs"));
        QCOMPARE(f.log.lines, QStringList());
    }

    // The feed's second line of a file entry follows what its path is at each change, though
    // the feed takes it from the look that finds the entry's repository: a file that became a
    // folder, and back; a path given with "~" or ".." is looked at as it stands.
    void fileThatBecameFolderShowsInFeed()
    {
        Fixture f;
        const QString docs = f.home.home() + QStringLiteral("/docs");
        QList<LaunchItem> items;
        for (const QString &path : {docs + QStringLiteral("/a"), docs + QStringLiteral("/x/../a"),
                                    QStringLiteral("~/docs/a")}) {
            LaunchItem item = SampleEntries::make(LaunchKind::File, QStringLiteral("A"));
            item.filePath = path;
            items.append(item);
        }
        TestHome::writeFile(docs + QStringLiteral("/a"), "file");
        QDir().mkpath(docs + QStringLiteral("/x"));
        TestHome::writeFile(Store::defaultFilePath(), StoreFile::encode({}, items));
        Store store(Store::defaultFilePath());
        const auto subtitles = [] {
            QStringList lines;
            const auto feed = FeedContainer::feed();
            for (const WidgetItem &item : feed->items)
                lines.append(item.subtitle);
            return lines;
        };
        // "~/docs/a" is a name in the working folder, which holds nothing of that name.
        QCOMPARE(subtitles(), QStringList({QStringLiteral("docs"), QStringLiteral(".."),
                                           QStringLiteral("docs")}));

        QVERIFY(QFile::remove(docs + QStringLiteral("/a")));
        QVERIFY(QDir().mkpath(docs + QStringLiteral("/a")));
        store.setItems(items);
        QCOMPARE(subtitles(), QStringList({QStringLiteral("~/docs"), QStringLiteral("~/docs/x/.."),
                                           QStringLiteral("docs")}));

        QVERIFY(QDir().rmdir(docs + QStringLiteral("/a")));
        TestHome::writeFile(docs + QStringLiteral("/a"), "file again");
        store.setItems(items);
        QCOMPARE(subtitles(), QStringList({QStringLiteral("docs"), QStringLiteral(".."),
                                           QStringLiteral("docs")}));
        QCOMPARE(f.log.lines, QStringList());
    }

    // A store loaded while the feed is held back looks at each folder once: its first feed,
    // written when the hold ends, comes from the same look, and still shows the branches.
    void heldBackFeedLooksAtEachFolderOnce()
    {
        Fixture f;
        const QList<LaunchItem> items = terminals(f.home, 30);
        TestHome::writeFile(Store::defaultFilePath(), StoreFile::encode({}, items));
        const qint64 before = GitInfo::folderLookups();
        auto hold = std::make_unique<WidgetSync::Postponement>();
        Store store(Store::defaultFilePath());
        QVERIFY(!QFile::exists(FeedContainer::feedPath()));
        hold.reset();
        QTRY_VERIFY(QFile::exists(FeedContainer::feedPath()));
        QCOMPARE(GitInfo::folderLookups() - before, 30);
        QCOMPARE(FeedContainer::feed()->items.size(), 30);
        QCOMPARE(FeedContainer::feed()->items.at(3).branch, QStringLiteral("main"));
        QCOMPARE(FeedContainer::feed()->items.at(12).branch, QString());
        QCOMPARE(f.log.lines, QStringList());
    }

    // The icon files a call wrote are known to the next call at once, with no look at them,
    // however fresh they are; one that somebody else changes is examined and put back.
    void ownIconWritesAreNotReadBack()
    {
        Fixture f;
        WidgetSync::detail::setSettleTime(std::chrono::milliseconds(60000));
        QList<LaunchItem> items;
        for (int i = 0; i < 20; ++i) {
            LaunchItem item = SampleEntries::make(LaunchKind::File, QStringLiteral("F%1").arg(i));
            item.filePath = f.home.home() + QStringLiteral("/files/f%1.txt").arg(i);
            TestHome::writeFile(item.filePath, "x");
            items.append(item);
        }
        WidgetSync::sync({}, items);
        QCOMPARE(WidgetSync::detail::lastIconsExamined(), 20);
        WidgetSync::sync({}, items);
        QCOMPARE(WidgetSync::detail::lastIconsExamined(), 0);
        QCOMPARE(WidgetSync::detail::knownIconFileCount(), 20);

        const QString changed = FeedContainer::iconPath(idText(items[4].id));
        const QByteArray png = TestHome::readFile(changed);
        TestHome::writeFile(changed, "other");
        WidgetSync::sync({}, items);
        QCOMPARE(WidgetSync::detail::lastIconsExamined(), 1);
        QCOMPARE(TestHome::readFile(changed), png);
        WidgetSync::sync({}, items);
        QCOMPARE(WidgetSync::detail::lastIconsExamined(), 0);
        QCOMPARE(f.log.lines, QStringList());
    }

    // Once the icon files have settled, a change draws, encodes or compares only the icons
    // whose source or file changed; what is gone from the folder still goes.
    void onlyChangedIconsAreExamined()
    {
        Fixture f;
        QList<LaunchItem> items;
        for (int i = 0; i < 20; ++i) {
            LaunchItem item = SampleEntries::make(LaunchKind::File, QStringLiteral("F%1").arg(i));
            item.filePath = f.home.home() + QStringLiteral("/files/f%1.txt").arg(i);
            TestHome::writeFile(item.filePath, "x");
            items.append(item);
        }
        WidgetSync::sync({}, items);
        QCOMPARE(WidgetSync::detail::lastIconsExamined(), 20);

        // Every file changed before now counts as settled.
        WidgetSync::detail::setSettleTime(std::chrono::seconds(0));
        QTRY_COMPARE((WidgetSync::sync({}, items), WidgetSync::detail::knownIconFileCount()), 20);
        WidgetSync::sync({}, items);
        QCOMPARE(WidgetSync::detail::lastIconsExamined(), 0);

        items[5].name = QStringLiteral("umbenannt");
        WidgetSync::sync({}, items);
        QCOMPARE(WidgetSync::detail::lastIconsExamined(), 0);
        QCOMPARE(FeedContainer::feed()->items.at(5).name, QStringLiteral("umbenannt"));

        items[7].filePath = f.home.home() + QStringLiteral("/files");
        WidgetSync::sync({}, items);
        QCOMPARE(WidgetSync::detail::lastIconsExamined(), 1);

        LaunchItem added = SampleEntries::make(LaunchKind::File, QStringLiteral("neu"));
        added.filePath = items.first().filePath;
        items.append(added);
        WidgetSync::sync({}, items);
        QCOMPARE(WidgetSync::detail::lastIconsExamined(), 1);
        QVERIFY(QFile::exists(FeedContainer::iconPath(idText(added.id))));

        const QUuid removed = items.takeAt(2).id;
        TestHome::writeFile(FeedContainer::iconsFolder() + QStringLiteral("/fremd.png"), "x");
        WidgetSync::sync({}, items);
        QCOMPARE(WidgetSync::detail::lastIconsExamined(), 0);
        QVERIFY(!QFile::exists(FeedContainer::iconPath(idText(removed))));
        QVERIFY(!QFile::exists(FeedContainer::iconsFolder() + QStringLiteral("/fremd.png")));
        QCOMPARE(FeedContainer::iconNames().size(), items.size());

        // An icon file that someone else replaced is examined and put back.
        const QString changed = FeedContainer::iconPath(idText(items[9].id));
        const QByteArray png = TestHome::readFile(changed);
        QVERIFY(QFile::remove(changed));
        TestHome::writeFile(changed, "other");
        WidgetSync::sync({}, items);
        QCOMPARE(WidgetSync::detail::lastIconsExamined(), 1);
        QCOMPARE(TestHome::readFile(changed), png);
        QCOMPARE(f.log.lines, QStringList());
    }
};

QTEST_MAIN(TestStoreChange)
#include "tst_storechange.moc"
