// The store against real files in a temporary HOME: loading every kind of file, saving on every
// change, groups, adding files, and hot keys following the entries.

#include "core/store.h"

#include "common/uuidtext.h"
#include "core/storefile.h"
#include "platform/storedhotkeys.h"
#include "support/capturinglog.h"
#include "support/recordingalerts.h"
#include "support/recordingworkspace.h"
#include "support/testhome.h"
#include "support/testhotkeys.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

namespace {

const QByteArray emptyStore = "{\n  \"groups\" : [],\n  \"items\" : [],\n  \"version\" : 2\n}";

// One isolated run: a fresh HOME, its own settings-backed hot keys, captured log and alerts.
struct Fixture
{
    TestHome home;
    CapturingLog log;
    RecordingAlerts alerts;
    RecordingWorkspace workspace;
    TestHotKeys hotKeys;

    QString storePath() const { return Store::defaultFilePath(); }
    QString folder() const { return QFileInfo(storePath()).absolutePath(); }
    QStringList folderEntries() const
    {
        return QDir(folder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                                        QDir::Name);
    }
};

LaunchItem fileItem(const QString &path)
{
    LaunchItem item;
    item.kind = LaunchKind::File;
    item.filePath = path;
    item.name = QFileInfo(path).fileName();
    return item;
}

} // namespace

class TestStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstStartWritesEmptyStore()
    {
        Fixture f;
        QVERIFY(!QFileInfo::exists(f.folder()));
        Store store(f.storePath());
        QVERIFY(store.items().isEmpty());
        QCOMPARE(TestHome::readFile(f.storePath()), emptyStore);
        QCOMPARE(f.storePath(), f.home.dataHome() + QStringLiteral("/Zandrit/items.json"));
    }

    // What each kind of document on disk becomes after a start, and what is left beside it.
    void loadOutcome_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("v1Backup");
        QTest::addColumn<bool>("setAside");

        QTest::newRow("layout 2") << QByteArray(
            R"({"version":2,"groups":[],"items":[{"name":"A","groupID":null}]})")
                                  << 1 << false << false;
        QTest::newRow("layout 1") << QByteArray(R"([{"name":"A"},{"name":"B"}])") << 2 << true
                                  << false;
        QTest::newRow("empty array") << QByteArray("[]") << 0 << true << false;
        QTest::newRow("version 7")
            << QByteArray(R"({"version":7,"groups":[],"items":[{}]})") << 1 << false << false;
        QTest::newRow("version text")
            << QByteArray(R"({"version":"2","groups":[],"items":[{}]})") << 0 << false << true;
        QTest::newRow("fourth kind")
            << QByteArray(R"({"version":2,"groups":[],"items":[{"kind":"App"}]})") << 0 << false
            << true;
        QTest::newRow("group without symbol") << QByteArray(
            R"({"version":2,"groups":[{"id":"11111111-2222-3333-4444-555555555555","name":"G"}],"items":[]})")
                                              << 0 << false << true;
        QTest::newRow("shortcut without modifiers")
            << QByteArray(R"({"version":2,"groups":[],"items":[{"shortcut":{"carbonKeyCode":1}}]})")
            << 0 << false << true;
        QTest::newRow("truncated")
            << QByteArray("{\"version\":2,\"groups\":[],\"it") << 0 << false << true;
        QTest::newRow("not UTF-8") << QByteArray("[{\"name\":\"\xff\xfe\"}]") << 0 << false << true;
    }

    void loadOutcome()
    {
        QFETCH(QByteArray, document);
        QFETCH(int, items);
        QFETCH(bool, v1Backup);
        QFETCH(bool, setAside);

        Fixture f;
        TestHome::writeFile(f.storePath(), document);
        Store store(f.storePath());
        QCOMPARE(store.items().size(), items);

        // Whatever was read, the file is now layout 2 of what the store holds.
        const QByteArray onDisk = TestHome::readFile(f.storePath());
        QCOMPARE(onDisk, StoreFile::encode(store.groups(), store.items()));
        QCOMPARE(StoreFile::decode(onDisk)->layout, 2);

        const QString backup = f.storePath() + QStringLiteral(".v1.bak");
        QCOMPARE(QFileInfo::exists(backup), v1Backup);
        if (v1Backup)
            QCOMPARE(TestHome::readFile(backup), document);

        const QStringList aside =
            QDir(f.folder()).entryList({QStringLiteral("items.json.corrupt-*")});
        QCOMPARE(aside.size(), setAside ? 1 : 0);
        if (setAside) {
            QCOMPARE(TestHome::readFile(f.folder() + QLatin1Char('/') + aside.first()), document);
            QCOMPARE(onDisk, emptyStore);
            QCOMPARE(f.log.lines.size(), 1);
        } else {
            QVERIFY(f.log.lines.isEmpty());
        }
    }

    void existingV1BackupIsKept()
    {
        Fixture f;
        TestHome::writeFile(f.storePath() + QStringLiteral(".v1.bak"), "old copy");
        TestHome::writeFile(f.storePath(), R"([{"name":"new"}])");
        Store store(f.storePath());
        QCOMPARE(store.items().size(), 1);
        QCOMPARE(TestHome::readFile(f.storePath() + QStringLiteral(".v1.bak")),
                 QByteArray("old copy"));
    }

    void setAsideNeverReplacesACopy()
    {
        Fixture f;
        TestHome::writeFile(f.storePath(), "broken one");
        {
            Store store(f.storePath());
        }
        TestHome::writeFile(f.storePath(), "broken two");
        {
            Store store(f.storePath());
        }
        QStringList contents;
        for (const QString &name :
             QDir(f.folder()).entryList({QStringLiteral("items.json.corrupt-*")}))
            contents << QString::fromUtf8(TestHome::readFile(f.folder() + QLatin1Char('/') + name));
        contents.sort();
        QCOMPARE(contents,
                 (QStringList{QStringLiteral("broken one"), QStringLiteral("broken two")}));
    }

    // An unreadable store that cannot even be copied is left alone rather than overwritten.
    void uncopyableStoreIsNeverReplaced()
    {
        Fixture f;
        QDir().mkpath(f.storePath()); // a folder where the file should be: unreadable, uncopyable
        TestHome::writeFile(f.storePath() + QStringLiteral("/keep"), "data");
        Store store(f.storePath());
        store.setItems({fileItem(QStringLiteral("/tmp"))});
        QCOMPARE(TestHome::readFile(f.storePath() + QStringLiteral("/keep")), QByteArray("data"));
        QVERIFY(f.log.lines.size() >= 2);
        QVERIFY(
            f.log.lines.last().startsWith(QStringLiteral("Zandrit: Speichern fehlgeschlagen: ")));
    }

    void everyAssignmentSaves()
    {
        Fixture f;
        Store store(f.storePath());
        store.setItems({fileItem(QStringLiteral("/etc/hosts"))});
        QFile::remove(f.storePath());
        QSignalSpy changed(&store, &Store::changed);
        store.setItems(store.items()); // equal list: still saved
        QVERIFY(QFileInfo::exists(f.storePath()));
        QFile::remove(f.storePath());
        store.setGroups(store.groups());
        QVERIFY(QFileInfo::exists(f.storePath()));
        QCOMPARE(changed.count(), 2);
    }

    void failedSaveIsLoggedAndKeptInMemory()
    {
        Fixture f;
        // The store's folder cannot be made: a file stands where it should be.
        const QString blocked = f.home.path() + QStringLiteral("/blocker/Zandrit/items.json");
        TestHome::writeFile(f.home.path() + QStringLiteral("/blocker/Zandrit"), "file");
        Store store(blocked);
        QCOMPARE(f.log.lines.size(), 1);
        QVERIFY(
            f.log.lines.first().startsWith(QStringLiteral("Zandrit: Speichern fehlgeschlagen: ")));
        store.setItems({fileItem(QStringLiteral("/etc/hosts"))});
        QCOMPARE(store.items().size(), 1);
        QCOMPARE(f.log.lines.size(), 2);
    }

    void logLineIsPlainText()
    {
        Fixture f;
        const QString path = f.home.path() + QStringLiteral("/100%d %s %@/items.json");
        TestHome::writeFile(f.home.path() + QStringLiteral("/100%d %s %@"), "not a folder");
        Store store(path);
        QCOMPARE(f.log.lines.size(), 1);
        QVERIFY(f.log.lines.first().contains(QStringLiteral("100%d %s %@")));
    }

    void removeGroup()
    {
        Fixture f;
        Store store(f.storePath());
        ItemGroup keep, drop;
        LaunchItem inDrop = fileItem(QStringLiteral("/a")), inKeep = fileItem(QStringLiteral("/b"));
        inDrop.groupID = drop.id;
        inKeep.groupID = keep.id;
        store.setGroups({keep, drop});
        store.setItems({inDrop, inKeep});

        QSignalSpy changed(&store, &Store::changed);
        store.removeGroup(drop.id);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(store.groups(), QList<ItemGroup>{keep});
        QCOMPARE(store.items().size(), 2);
        QVERIFY(!store.items().at(0).groupID);
        QCOMPARE(store.items().at(1).groupID, keep.id);

        // An id that names no group still saves twice and changes nothing.
        const auto items = store.items();
        store.removeGroup(QUuid::createUuid());
        QCOMPARE(changed.count(), 4);
        QCOMPARE(store.items(), items);
        QCOMPARE(store.groups(), QList<ItemGroup>{keep});
    }

    void groupLookup()
    {
        Fixture f;
        Store store(f.storePath());
        ItemGroup group;
        store.setGroups({group});
        LaunchItem item;
        QVERIFY(!store.group(item));
        item.groupID = group.id;
        QCOMPARE(store.group(item), group);
        item.groupID = QUuid::createUuid();
        QVERIFY(!store.group(item));
    }

    void addUrls()
    {
        Fixture f;
        const QString folder = f.home.home() + QStringLiteral("/Projects");
        const QString notes = f.home.home() + QStringLiteral("/notes.txt");
        QDir().mkpath(folder);
        TestHome::writeFile(notes, "x");
        const QString app = f.home.home() + QStringLiteral("/My.Tool.desktop");
        TestHome::writeFile(app, "[Desktop Entry]\nType=Application\nName=My Tool\nExec=true\n");
        const QString image = f.home.home() + QStringLiteral("/Gimp-2.10.AppImage");
        TestHome::writeFile(image, "ELF");

        Store store(f.storePath());
        const auto added = store.add({QUrl::fromLocalFile(notes), QUrl::fromLocalFile(notes),
                                      QUrl(QStringLiteral("https://example.org/x")),
                                      QUrl::fromLocalFile(folder + QLatin1Char('/')),
                                      QUrl::fromLocalFile(app), QUrl::fromLocalFile(image)});
        QCOMPARE(added.size(), 4);
        QCOMPARE(store.items(), added);
        QCOMPARE(added[0].kind, LaunchKind::File);
        QCOMPARE(added[0].filePath, notes);
        QCOMPARE(added[0].name, QStringLiteral("notes.txt"));
        QCOMPARE(added[1].filePath, folder);
        QCOMPARE(added[1].name, QStringLiteral("Projects"));
        QCOMPARE(added[2].kind, LaunchKind::Application);
        QCOMPARE(added[2].appPath, app);
        QCOMPARE(added[2].name, QStringLiteral("My Tool"));
        QCOMPARE(added[3].kind, LaunchKind::Application);
        QCOMPARE(added[3].name, QStringLiteral("Gimp-2.10"));

        // Known paths (any kind's appPath or filePath) add nothing and save nothing.
        QFile::remove(f.storePath());
        QVERIFY(store.add({QUrl::fromLocalFile(app), QUrl::fromLocalFile(folder)}).isEmpty());
        QVERIFY(!QFileInfo::exists(f.storePath()));
        QCOMPARE(store.items().size(), 4);
    }

    void shortcutsFollowTheEntries()
    {
        Fixture f;
        const QString target = f.home.home() + QStringLiteral("/target.txt");
        TestHome::writeFile(target, "x");
        LaunchItem item = fileItem(target);
        item.shortcut = KeyCombo{40, 6144};
        const QString name = Store::shortcutName(item.id);
        QCOMPARE(name, QStringLiteral("item-") + UuidText::format(item.id));

        // A value the service keeps but the file does not is overwritten from the file.
        LaunchItem plain = fileItem(QStringLiteral("/etc/hosts"));
        f.hotKeys.setShortcut(KeyCombo{1, 256}, Store::shortcutName(plain.id));
        TestHome::writeFile(f.storePath(), StoreFile::encode({}, {item, plain}));

        Store store(f.storePath());
        QCOMPARE(f.hotKeys.shortcut(name), item.shortcut);
        QVERIFY(!f.hotKeys.shortcut(Store::shortcutName(plain.id)));

        f.hotKeys.fireKeyUp(name);
        QCOMPARE(f.workspace.requests, QStringList{QStringLiteral("file ") + target});

        // Deleting the entry clears its shortcut; its handler, still bound, does nothing.
        store.setItems({plain});
        QVERIFY(!f.hotKeys.shortcut(name));
        f.hotKeys.fireKeyUp(name);
        QCOMPARE(f.workspace.requests.size(), 1);

        // A new entry is bound at the next assignment.
        LaunchItem fresh = fileItem(target);
        fresh.shortcut = KeyCombo{12, 256};
        store.setItems({plain, fresh});
        QCOMPARE(f.hotKeys.shortcut(Store::shortcutName(fresh.id)), fresh.shortcut);
        f.hotKeys.fireKeyUp(Store::shortcutName(fresh.id));
        QCOMPARE(f.workspace.requests.size(), 2);
    }

    void shortcutRemovedWhileNotRunningIsCleared()
    {
        Fixture f;
        LaunchItem item = fileItem(QStringLiteral("/etc/hosts"));
        item.shortcut = KeyCombo{40, 256};
        TestHome::writeFile(f.storePath(), StoreFile::encode({}, {item}));
        {
            Store store(f.storePath());
        }
        QCOMPARE(f.hotKeys.shortcut(Store::shortcutName(item.id)), item.shortcut);

        item.shortcut.reset();
        TestHome::writeFile(f.storePath(), StoreFile::encode({}, {item}));
        // A new process: a new service reading the same settings file.
        StoredHotKeys nextRun;
        ScopedService<HotKeyService> scope(&nextRun);
        QCOMPARE(nextRun.shortcut(Store::shortcutName(item.id)), (KeyCombo{40, 256}));
        Store store(f.storePath());
        QVERIFY(!nextRun.shortcut(Store::shortcutName(item.id)));
    }

    void handlerOfDeletedStoreDoesNothing()
    {
        Fixture f;
        LaunchItem item = fileItem(QStringLiteral("/etc/hosts"));
        TestHome::writeFile(f.storePath(), StoreFile::encode({}, {item}));
        {
            Store store(f.storePath());
        }
        f.hotKeys.fireKeyUp(Store::shortcutName(item.id));
        QVERIFY(f.workspace.requests.isEmpty());
    }
};

QTEST_MAIN(TestStore)
#include "tst_store.moc"
