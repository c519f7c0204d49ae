// The store writes the widget feed: at its start, after every save (the store file first) and
// when the git state changed, without saving then.

#include "core/store.h"

#include "core/iconcache.h"
#include "core/storefile.h"
#include "core/widgetsync.h"
#include "platform/fileicons.h"
#include "platform/storedhotkeys.h"
#include "support/capturinglog.h"
#include "support/feedcontainer.h"
#include "support/recordingwidgetcenter.h"
#include "support/testhome.h"
#include "support/testhotkeys.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString widgetKind = QStringLiteral("ZandritWidget");

struct Fixture
{
    TestHome home;
    CapturingLog log;
    RecordingWidgetCenter center;
    TestHotKeys hotKeys;
};

LaunchItem named(const QString &name)
{
    LaunchItem item;
    item.name = name;
    item.command = QStringLiteral("echo ") + name;
    return item;
}

QStringList storeNames(const QString &path)
{
    QStringList names;
    if (const auto file = StoreFile::decode(TestHome::readFile(path))) {
        for (const LaunchItem &item : file->items)
            names.append(item.name);
    }
    return names;
}

} // namespace

class TestWidgetSyncStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FileIcons::shared(); }

    // The start writes the feed of the loaded lists, with their icons, and asks for one reload.
    void startWritesFeed()
    {
        Fixture f;
        ItemGroup group;
        LaunchItem first = named(QStringLiteral("Eins"));
        first.groupID = group.id;
        const LaunchItem second = named(QStringLiteral("Zwei"));
        TestHome::writeFile(Store::defaultFilePath(), StoreFile::encode({group}, {first, second}));

        Store store(Store::defaultFilePath());

        const auto feed = FeedContainer::feed();
        QVERIFY(feed);
        QCOMPARE(FeedContainer::feedNames(),
                 QStringList({QStringLiteral("Eins"), QStringLiteral("Zwei")}));
        QCOMPARE(feed->groups.size(), 1);
        QCOMPARE(feed->items.first().groupID, feed->groups.first().id);
        QCOMPARE(FeedContainer::iconNames().size(), 2);
        QCOMPARE(f.center.kinds, QStringList{widgetKind});
    }

    // At the application's start the feed of the store's creation waits for the event loop: the
    // store file is saved at once, the feed (of the lists of that moment) follows in the loop's
    // first turn, before calls queued after it.
    void postponedFirstFeedFollowsInTheEventLoop()
    {
        Fixture f;
        TestHome::writeFile(Store::defaultFilePath(),
                            StoreFile::encode({}, {named(QStringLiteral("Eins"))}));
        std::optional<Store> store;
        {
            WidgetSync::Postponement postponement;
            store.emplace(Store::defaultFilePath());
            QVERIFY(!QFileInfo::exists(FeedContainer::feedPath()));
        }
        QCOMPARE(storeNames(store->filePath()), QStringList{QStringLiteral("Eins")});
        QVERIFY(!QFileInfo::exists(FeedContainer::feedPath()));
        QCOMPARE(f.center.kinds, QStringList());

        QStringList feedAtLaterCall;
        QMetaObject::invokeMethod(
            this, [&] { feedAtLaterCall = FeedContainer::feedNames(); }, Qt::QueuedConnection);
        QCoreApplication::processEvents();
        QCOMPARE(feedAtLaterCall, QStringList{QStringLiteral("Eins")});
        QCOMPARE(f.center.kinds, QStringList{widgetKind});
        QCoreApplication::processEvents();
        QCOMPARE(f.center.kinds, QStringList{widgetKind});
    }

    // Writes asked for while held come out as one, of the last lists; a write that comes before
    // the loop's turn takes its place, so older lists never follow newer ones.
    void postponedWritesGiveWayToLaterOnes()
    {
        Fixture f;
        Store store(Store::defaultFilePath());
        f.center.kinds.clear();
        {
            WidgetSync::Postponement postponement;
            store.setItems({named(QStringLiteral("A"))});
            store.setItems({named(QStringLiteral("B"))});
        }
        QCoreApplication::processEvents();
        QCOMPARE(FeedContainer::feedNames(), QStringList{QStringLiteral("B")});
        QCOMPARE(f.center.kinds, QStringList{widgetKind});

        {
            WidgetSync::Postponement postponement;
            store.setItems({named(QStringLiteral("C"))});
        }
        store.setItems({named(QStringLiteral("D"))});
        QCoreApplication::processEvents();
        QCOMPARE(FeedContainer::feedNames(), QStringList{QStringLiteral("D")});
        QCOMPARE(f.center.kinds, QStringList({widgetKind, widgetKind}));
    }

    // The icons kept in memory, drawn and encoded, are those the current entries use.
    void iconsInMemoryFollowTheEntries()
    {
        Fixture f;
        QList<LaunchItem> items;
        for (int i = 0; i < 20; ++i) {
            LaunchItem item = named(QStringLiteral("Datei %1").arg(i));
            item.kind = LaunchKind::File;
            item.filePath = f.home.home() + QStringLiteral("/datei-%1.txt").arg(i);
            TestHome::writeFile(item.filePath, "x");
            items.append(item);
        }
        items.last().filePath = f.home.home();
        TestHome::writeFile(Store::defaultFilePath(), StoreFile::encode({}, items));
        IconCache::retain({});
        Store store(Store::defaultFilePath());
        QCOMPARE(IconCache::count(), 20);
        QCOMPARE(WidgetSync::detail::cachedPngCount(), 2);

        store.setItems(items.mid(0, 2));
        QCOMPARE(IconCache::count(), 2);
        QCOMPARE(IconCache::pictureCount(), 1);
        QCOMPARE(WidgetSync::detail::cachedPngCount(), 1);
        store.setItems({});
        QCOMPARE(IconCache::count(), 0);
        QCOMPARE(WidgetSync::detail::cachedPngCount(), 0);
    }

    // Each assignment writes the feed once, after the store file holds the new list; an equal
    // list counts as a change too.
    void assignmentWritesFeedAfterSave()
    {
        Fixture f;
        Store store(Store::defaultFilePath());
        f.center.kinds.clear();
        QStringList storedAtReload;
        QStringList feedAtReload;
        f.center.onReload = [&] {
            storedAtReload = storeNames(store.filePath());
            feedAtReload = FeedContainer::feedNames();
        };

        store.setItems({named(QStringLiteral("Neu"))});
        QCOMPARE(f.center.kinds, QStringList{widgetKind});
        QCOMPARE(storedAtReload, QStringList{QStringLiteral("Neu")});
        QCOMPARE(feedAtReload, QStringList{QStringLiteral("Neu")});

        store.setItems(store.items());
        QCOMPARE(f.center.kinds, QStringList({widgetKind, widgetKind}));
    }

    // A failed save still writes the feed.
    void failedSaveStillWritesFeed()
    {
        Fixture f;
        Store store(Store::defaultFilePath());
        const QString storeFile = store.filePath();
        QVERIFY(QFile::remove(storeFile));
        TestHome::writeFile(storeFile + QStringLiteral("/inside"), "x");
        f.center.kinds.clear();

        store.setItems({named(QStringLiteral("Trotzdem"))});

        QVERIFY(
            f.log.lines.last().startsWith(QStringLiteral("Zandrit: Speichern fehlgeschlagen: ")));
        QCOMPARE(FeedContainer::feedNames(), QStringList{QStringLiteral("Trotzdem")});
        QCOMPARE(f.center.kinds, QStringList{widgetKind});
    }

    // A change of the git state rewrites the feed and tells observers, without saving.
    void branchesDidChangeRewritesFeedWithoutSaving()
    {
        Fixture f;
        Store store(Store::defaultFilePath());
        store.setItems({named(QStringLiteral("A"))});
        QVERIFY(QFile::remove(store.filePath()));
        QVERIFY(QFile::remove(FeedContainer::feedPath()));
        f.center.kinds.clear();
        QSignalSpy changed(&store, &Store::changed);

        store.branchesDidChange();

        QCOMPARE(changed.size(), 1);
        QCOMPARE(FeedContainer::feedNames(), QStringList{QStringLiteral("A")});
        QCOMPARE(f.center.kinds, QStringList{widgetKind});
        QVERIFY(!QFileInfo::exists(store.filePath()));
    }
};

QTEST_MAIN(TestWidgetSyncStore)
#include "tst_widgetsync_store.moc"
