// The store against real files in a temporary HOME: loading every kind of file (special files
// and texts that are not JSON included), saving on every change, failed saves, hand edits while
// running, left-overs of killed saves, groups, adding files, and hot keys following the entries.

#include "core/store.h"

#include "common/uuidtext.h"
#include "core/storefile.h"
#include "platform/storedhotkeys.h"
#include "support/capturinglog.h"
#include "support/feedcontainer.h"
#include "support/recordingalerts.h"
#include "support/recordingnotifications.h"
#include "support/recordingworkspace.h"
#include "support/smalltmpfs.h"
#include "support/testhome.h"
#include "support/testhotkeys.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

const QByteArray emptyStore = "{\n  \"groups\" : [],\n  \"items\" : [],\n  \"version\" : 2\n}";

// One isolated run: a fresh HOME, its own settings-backed hot keys, captured log and alerts.
struct Fixture
{
    TestHome home;
    CapturingLog log;
    RecordingAlerts alerts;
    RecordingWorkspace workspace;
    RecordingNotifications notifications;
    TestHotKeys hotKeys;

    QString storePath() const { return Store::defaultFilePath(); }
    // The files that the store put aside for `reason` ("corrupt" or "hand-edited").
    QStringList aside(const QString &reason) const
    {
        return QDir(folder()).entryList({QStringLiteral("items.json.") + reason + QStringLiteral("-*")},
                                        QDir::Files | QDir::System | QDir::Dirs | QDir::Hidden);
    }
    // Replaces the store file as an editor does: a new file renamed over it.
    void replaceStore(const QByteArray &text) const
    {
        const QString swap = storePath() + QStringLiteral(".swp");
        TestHome::writeFile(swap, text);
        QCOMPARE(::rename(QFile::encodeName(swap).constData(),
                          QFile::encodeName(storePath()).constData()),
                 0);
    }
    QString folder() const { return QFileInfo(storePath()).absolutePath(); }
    QStringList folderEntries() const
    {
        return QDir(folder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                                        QDir::Name);
    }
};

ino_t inodeOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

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
        // Texts that are not JSON, although a lenient parser reads them.
        QTest::newRow("raw tab in a name")
            << QByteArray("{\"version\":2,\"groups\":[],\"items\":[{\"name\":\"a\tb\"}]}") << 0
            << false << true;
        QTest::newRow("unknown escape")
            << QByteArray(R"({"version":2,"groups":[],"items":[{"name":"\x41"}]})") << 0 << false
            << true;
        QTest::newRow("lone surrogate")
            << QByteArray(R"([{"name":"\ud800"}])") << 0 << false << true;
        QTest::newRow("number 1. in an unknown key")
            << QByteArray(R"({"version":2,"groups":[],"items":[],"extra":1.})") << 0 << false
            << true;
        QTest::newRow("shortcut numbers beyond 32 bits") << QByteArray(
            R"({"version":2,"groups":[],"items":[{"shortcut":{"carbonKeyCode":4294967296,"carbonModifiers":-9223372036854775808}}]})")
                                                         << 1 << false << false;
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

    // The numbers of a shortcut are kept in 64 bits and written back as they were.
    void bigShortcutNumbersSurvive()
    {
        Fixture f;
        TestHome::writeFile(
            f.storePath(),
            R"({"version":2,"groups":[],"items":[{"shortcut":{"carbonKeyCode":4294967296,)"
            R"("carbonModifiers":-9223372036854775808}},{"shortcut":{"carbonKeyCode":)"
            R"(9223372036854775807,"carbonModifiers":6144}}]})");
        Store store(f.storePath());
        QCOMPARE(store.items().size(), 2);
        QCOMPARE(store.items().at(0).shortcut,
                 (KeyCombo{4294967296LL, std::numeric_limits<qint64>::min()}));
        QCOMPARE(store.items().at(1).shortcut,
                 (KeyCombo{std::numeric_limits<qint64>::max(), 6144}));
        const QByteArray onDisk = TestHome::readFile(f.storePath());
        QVERIFY(onDisk.contains("\"carbonKeyCode\" : 4294967296,"));
        QVERIFY(onDisk.contains("\"carbonModifiers\" : -9223372036854775808\n"));
        QVERIFY(onDisk.contains("\"carbonKeyCode\" : 9223372036854775807,"));
        // The shortcut service keeps them too.
        QCOMPARE(f.hotKeys.shortcut(Store::shortcutName(store.items().at(0).id)),
                 store.items().at(0).shortcut);
        QVERIFY(f.log.lines.isEmpty());
    }

    // Something at the store path that must not be read: it is moved aside unopened (a link
    // itself, not what it leads to), and the store starts empty in a new file.
    void specialFileAtStorePath_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("link to a fifo") << "link to fifo";
        QTest::newRow("link to /dev/zero") << "link to /dev/zero";
        QTest::newRow("character device") << "device";
        QTest::newRow("file larger than the limit") << "large";
        QTest::newRow("link to a file larger than the limit") << "link to large";
    }

    void specialFileAtStorePath()
    {
        QFETCH(QString, kind);
        Fixture f;
        QVERIFY(QDir().mkpath(f.folder()));
        const QByteArray path = QFile::encodeName(f.storePath());
        const QString elsewhere = f.home.path() + QStringLiteral("/elsewhere");
        if (kind == u"fifo") {
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        } else if (kind == u"link to fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(elsewhere).constData(), 0600), 0);
            QVERIFY(QFile::link(elsewhere, f.storePath()));
        } else if (kind == u"link to /dev/zero") {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), f.storePath()));
        } else if (kind == u"device") {
            if (::geteuid() != 0)
                QSKIP("only root can make a device node");
            QCOMPARE(::mknod(path.constData(), S_IFCHR | 0600, makedev(1, 5)), 0);
        } else {
            const QString large = kind == u"large" ? f.storePath() : elsewhere;
            QFile file(large);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write("[") == 1);
            QVERIFY(file.resize(StoreDisk::maxFileSize + 1)); // sparse: no disk space needed
            file.close();
            if (kind == u"link to large")
                QVERIFY(QFile::link(elsewhere, f.storePath()));
        }
        struct stat before;
        QCOMPARE(::lstat(path.constData(), &before), 0);

        Store store(f.storePath());

        QVERIFY(store.items().isEmpty());
        QCOMPARE(TestHome::readFile(f.storePath()), emptyStore);
        const QStringList aside =
            QDir(f.folder())
                .entryList({QStringLiteral("items.json.corrupt-*")}, QDir::Files | QDir::System);
        QCOMPARE(aside.size(), 1);
        struct stat after;
        const QString asidePath = f.folder() + QLatin1Char('/') + aside.first();
        QCOMPARE(::lstat(QFile::encodeName(asidePath).constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino); // the very entry, renamed
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(f.log.lines.size(), 1);
        QCOMPARE(f.log.lines.first(),
                 QStringLiteral("Zandrit: Gespeicherte Einträge nicht lesbar (%1), "
                                "beiseitegelegt: %2")
                     .arg(kind.contains(QStringLiteral("large"))
                              ? QStringLiteral("größer als 64 MiB")
                              : QStringLiteral("keine gewöhnliche Datei"),
                          asidePath));
        // The next start reads the new file and sets nothing more aside.
        Store next(f.storePath());
        QCOMPARE(f.log.lines.size(), 1);
    }

    // The store file changed behind the store's back just before a save, too soon for the store
    // to take it over: the other version is kept aside before the save replaces it, once, and
    // the user is told where it is; no merging.
    void handEditIsKeptAside_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("keptAside");
        QTest::newRow("unchanged") << "none" << false;
        QTest::newRow("rewritten by an editor") << "rename" << true;
        QTest::newRow("changed in place, same size") << "in place" << true;
        QTest::newRow("deleted") << "delete" << false;
        QTest::newRow("replaced by a fifo") << "fifo" << true;
        QTest::newRow("only its mode changed") << "mode" << false;
    }

    void handEditIsKeptAside()
    {
        QFETCH(QString, change);
        QFETCH(bool, keptAside);
        Fixture f;
        const LaunchItem first = fileItem(QStringLiteral("/etc/hosts"));
        Store store(f.storePath());
        store.setItems({first});
        const QByteArray saved = TestHome::readFile(f.storePath());
        QByteArray edited = saved;
        edited.replace("\"hosts\"", "\"HOSTS\"");

        if (change == u"rename") {
            const QString swap = f.storePath() + QStringLiteral(".swp");
            TestHome::writeFile(swap, edited);
            QCOMPARE(::rename(QFile::encodeName(swap).constData(),
                              QFile::encodeName(f.storePath()).constData()),
                     0);
        } else if (change == u"in place") {
            const QDateTime modified = QFileInfo(f.storePath()).lastModified();
            QFile file(f.storePath());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QCOMPARE(file.write(edited), edited.size());
            // A person edits a while after the last save; the clock has moved on.
            QVERIFY(file.setFileTime(modified.addSecs(2), QFileDevice::FileModificationTime));
            file.close();
        } else if (change == u"delete") {
            QVERIFY(QFile::remove(f.storePath()));
        } else if (change == u"fifo") {
            QVERIFY(QFile::remove(f.storePath()));
            QCOMPARE(::mkfifo(QFile::encodeName(f.storePath()).constData(), 0600), 0);
        } else if (change == u"mode") {
            QVERIFY(QFile::setPermissions(f.storePath(), QFile::ReadOwner | QFile::WriteOwner));
        }

        const LaunchItem second = fileItem(QStringLiteral("/etc/passwd"));
        store.setItems({first, second});
        store.setItems({first, second}); // a second save finds the file it wrote

        QCOMPARE(TestHome::readFile(f.storePath()), StoreFile::encode({}, {first, second}));
        const QStringList aside = f.aside(QStringLiteral("hand-edited"));
        QCOMPARE(aside.size(), keptAside ? 1 : 0);
        QCOMPARE(f.aside(QStringLiteral("corrupt")), QStringList());
        if (!keptAside) {
            QCOMPARE(f.log.lines, QStringList());
            QCOMPARE(f.notifications.posted, QStringList());
            return;
        }
        const QString asidePath = f.folder() + QLatin1Char('/') + aside.first();
        QCOMPARE(f.notifications.posted,
                 QStringList{QStringLiteral("Zandrit|Die Datei der Einträge wurde außerhalb von "
                                            "Zandrit geändert, während Zandrit speicherte. Die "
                                            "geänderte Datei liegt unter „%1“.")
                                 .arg(asidePath)});
        QCOMPARE(f.log.lines.size(), 1);
        if (change == u"fifo") {
            QVERIFY(QFileInfo(asidePath).exists() && !QFileInfo(asidePath).isFile());
            QCOMPARE(f.log.lines.first(),
                     QStringLiteral("Zandrit: Gespeicherte Einträge von außen geändert "
                                    "(keine gewöhnliche Datei), beiseitegelegt: ")
                         + asidePath);
        } else {
            QCOMPARE(TestHome::readFile(asidePath), edited);
            QCOMPARE(f.log.lines.first(),
                     QStringLiteral("Zandrit: Gespeicherte Einträge von außen geändert, Kopie: ")
                         + asidePath);
        }
    }

    // A hand edit kept aside before a save that then fails: the edit stays in the file and in
    // its one copy; later saves do not copy it again, and the first that succeeds replaces it.
    void handEditKeptAsideOnceWhenTheSaveFails()
    {
        Fixture f;
        const LaunchItem first = fileItem(QStringLiteral("/etc/hosts"));
        Store store(f.storePath());
        store.setItems({first});
        const QByteArray edited = TestHome::readFile(f.storePath()).replace("hosts", "HOSTS");
        const QString swap = f.storePath() + QStringLiteral(".swp");
        TestHome::writeFile(swap, edited);
        QCOMPARE(::rename(QFile::encodeName(swap).constData(),
                          QFile::encodeName(f.storePath()).constData()),
                 0);
        LaunchItem second = fileItem(QStringLiteral("/etc/passwd"));
        second.command = QString(4000, QLatin1Char('x'));
        {
            // Room for a copy of the edit, none for the new file.
            FileSizeLimit limit(edited.size() + 100);
            store.setItems({first, second});
            store.setItems({first, second});
        }
        const auto aside = [&] { return f.aside(QStringLiteral("hand-edited")); };
        QCOMPARE(TestHome::readFile(f.storePath()), edited);
        QCOMPARE(aside().size(), 1);
        QCOMPARE(TestHome::readFile(f.folder() + QLatin1Char('/') + aside().first()), edited);

        store.setItems({first, second});
        QCOMPARE(TestHome::readFile(f.storePath()), StoreFile::encode({}, {first, second}));
        QCOMPARE(aside().size(), 1);
        const QStringList copies =
            f.log.lines.filter(QStringLiteral("Gespeicherte Einträge von außen geändert"));
        QCOMPARE(copies.size(), 1);
    }

    // Another program writes the store file while the store runs: once the file has stayed as
    // it is for a moment, the store takes it over by its usual rules (hot keys, observers and
    // the feed follow), keeps nothing aside, and the next change in the store keeps the
    // hand-written entry. A file not as the store writes it is written again in its form.
    void handEditIsAdopted_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("writtenAgain");
        QTest::newRow("replaced, as the store writes it") << "rename" << false;
        QTest::newRow("changed in place") << "in place" << false;
        QTest::newRow("compact JSON") << "compact" << true;
        QTest::newRow("older layout") << "layout 1" << true;
    }

    void handEditIsAdopted()
    {
        QFETCH(QString, how);
        QFETCH(bool, writtenAgain);
        Fixture f;
        const LaunchItem first = fileItem(QStringLiteral("/etc/hosts"));
        Store store(f.storePath());
        store.setItems({first});
        QSignalSpy changed(&store, &Store::changed);

        LaunchItem handWritten = fileItem(QStringLiteral("/etc/passwd"));
        handWritten.name = QStringLiteral("Von Hand");
        handWritten.shortcut = KeyCombo{40, 6144};
        const QList<LaunchItem> edited{first, handWritten};
        QByteArray text = StoreFile::encode({}, edited);
        if (how == u"compact" || how == u"layout 1") {
            QJsonDocument document = QJsonDocument::fromJson(text);
            if (how == u"layout 1")
                document =
                    QJsonDocument(document.object().value(QStringLiteral("items")).toArray());
            text = document.toJson(QJsonDocument::Compact);
        }
        if (how == u"in place") {
            QFile file(f.storePath());
            QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
            QCOMPARE(file.write(text), text.size());
            file.close();
        } else {
            f.replaceStore(text);
        }
        const ino_t written = inodeOf(f.storePath());

        QTRY_COMPARE(store.items(), edited);
        QVERIFY(changed.count() >= 1);
        QCOMPARE(f.hotKeys.shortcut(Store::shortcutName(handWritten.id)), handWritten.shortcut);
        QCOMPARE(f.aside(QStringLiteral("hand-edited")), QStringList());
        QCOMPARE(f.notifications.posted, QStringList());
        QCOMPARE(f.log.lines, QStringList{QStringLiteral("Zandrit: Gespeicherte Einträge von "
                                                         "außen geändert, übernommen: ")
                                          + f.storePath()});
        if (writtenAgain) {
            QCOMPARE(TestHome::readFile(f.storePath()), StoreFile::encode({}, edited));
        } else {
            QCOMPARE(inodeOf(f.storePath()), written);
            QCOMPARE(TestHome::readFile(f.storePath()), text);
        }
        if (how == u"layout 1")
            QCOMPARE(TestHome::readFile(f.storePath() + QStringLiteral(".v1.bak")), text);

        const LaunchItem third = fileItem(QStringLiteral("/etc/group"));
        store.setItems(store.items() + QList<LaunchItem>{third});
        QCOMPARE(TestHome::readFile(f.storePath()),
                 StoreFile::encode({}, {first, handWritten, third}));
        QCOMPARE(f.aside(QStringLiteral("hand-edited")), QStringList());
        QCOMPARE(f.notifications.posted, QStringList());
    }

    // A hand edit that does not load is kept aside under a name that says so, the user is told
    // where it is, and the store file holds the store's entries again.
    void handEditThatDoesNotLoad_data()
    {
        QTest::addColumn<QByteArray>("text"); // empty: a fifo
        QTest::newRow("not JSON") << QByteArray("{\"groups\": [], \"items\": [");
        QTest::newRow("unknown kind")
            << QByteArray(R"({"version":2,"groups":[],"items":[{"kind":"App"}]})");
        QTest::newRow("fifo") << QByteArray();
    }

    void handEditThatDoesNotLoad()
    {
        QFETCH(QByteArray, text);
        Fixture f;
        const LaunchItem first = fileItem(QStringLiteral("/etc/hosts"));
        Store store(f.storePath());
        store.setItems({first});
        if (text.isEmpty()) {
            const QString fifo = f.home.path() + QStringLiteral("/fifo");
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
            QCOMPARE(::rename(QFile::encodeName(fifo).constData(),
                              QFile::encodeName(f.storePath()).constData()),
                     0);
        } else {
            f.replaceStore(text);
        }

        QTRY_COMPARE(f.notifications.posted.size(), 1);
        const QStringList aside = f.aside(QStringLiteral("hand-edited"));
        QCOMPARE(aside.size(), 1);
        const QString asidePath = f.folder() + QLatin1Char('/') + aside.first();
        QCOMPARE(f.notifications.posted.first(),
                 QStringLiteral("Zandrit|Die Datei der Einträge wurde außerhalb von Zandrit "
                                "geändert und ist nicht lesbar. Zandrit behält die bisherigen "
                                "Einträge; die geänderte Datei liegt unter „%1“.")
                     .arg(asidePath));
        if (text.isEmpty())
            QVERIFY(!QFileInfo(asidePath).isFile());
        else
            QCOMPARE(TestHome::readFile(asidePath), text);
        QCOMPARE(f.aside(QStringLiteral("corrupt")), QStringList());
        QCOMPARE(store.items(), QList<LaunchItem>{first});
        QCOMPARE(TestHome::readFile(f.storePath()), StoreFile::encode({}, {first}));
        QCOMPARE(f.log.lines.size(), 1);
        QVERIFY(f.log.lines.first().endsWith(asidePath));
    }

    // The store's own saves are never taken for another program's; and a second store that
    // takes over the first one's save does not write it again, so the two come to rest.
    void ownSavesAreNotAdopted()
    {
        Fixture f;
        Store store(f.storePath());
        QSignalSpy changed(&store, &Store::changed);
        QList<LaunchItem> items;
        for (int i = 0; i < 3; ++i) {
            items.append(fileItem(QStringLiteral("/etc/file%1").arg(i)));
            store.setItems(items);
            store.checkStoreFile();
        }
        QCOMPARE(changed.count(), 3);
        QCOMPARE(f.log.lines, QStringList());

        // A second store saves at its start; the first takes that over without writing.
        Store other(f.storePath());
        const ino_t saved = inodeOf(f.storePath());
        QCOMPARE(other.items(), items);
        store.checkStoreFile();
        QCOMPARE(inodeOf(f.storePath()), saved);
        items.append(fileItem(QStringLiteral("/etc/file3")));
        store.setItems(items);
        const ino_t savedAgain = inodeOf(f.storePath());
        QVERIFY(savedAgain != saved);
        QTRY_COMPARE(other.items(), items);
        QCOMPARE(inodeOf(f.storePath()), savedAgain);
        store.checkStoreFile();
        QCOMPARE(store.items(), items);
        QCOMPARE(f.log.lines.filter(QStringLiteral("übernommen")).size(), 2);
        QCOMPARE(f.notifications.posted, QStringList());
        QCOMPARE(f.aside(QStringLiteral("hand-edited")), QStringList());
    }

    // A folder put where the file was: it can be neither copied nor replaced, so the save
    // fails and says so, and the folder stays as it is.
    void handReplacedByFolderBlocksTheSave()
    {
        Fixture f;
        Store store(f.storePath());
        QVERIFY(QFile::remove(f.storePath()));
        QVERIFY(QDir().mkpath(f.storePath()));
        TestHome::writeFile(f.storePath() + QStringLiteral("/keep"), "data");
        store.setItems({fileItem(QStringLiteral("/etc/hosts"))});
        QCOMPARE(TestHome::readFile(f.storePath() + QStringLiteral("/keep")), QByteArray("data"));
        QCOMPARE(f.log.lines.size(), 1);
        QVERIFY(
            f.log.lines.last().startsWith(QStringLiteral("Zandrit: Speichern fehlgeschlagen: ")));
    }

    // A save that fails on the way (a file size limit anywhere, a full disk where a tmpfs can
    // be mounted) keeps the last saved file whole, logs the failure, and the next start reads
    // what was saved before. The store file is written in pieces as it is encoded: also a
    // failure after several whole pieces went into the file keeps the saved one.
    void failedWriteKeepsTheSavedFile_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<int>("added");
        QTest::newRow("file size limit") << false << 1;
        QTest::newRow("full disk") << true << 1;
        QTest::newRow("file size limit after several pieces")
            << false << int(4 * StoreFile::encodePieceSize / 4000);
    }

    void failedWriteKeepsTheSavedFile()
    {
        QFETCH(bool, fullDisk);
        QFETCH(int, added);
        Fixture f;
        std::optional<SmallTmpfs> disk;
        QString path = f.storePath();
        if (fullDisk) {
            disk.emplace(QStringLiteral("256k"));
            if (!disk->mounted())
                QSKIP("mounting a tmpfs needs root");
            path = disk->path() + QStringLiteral("/Zandrit/items.json");
        }
        const LaunchItem first = fileItem(QStringLiteral("/etc/hosts"));
        LaunchItem second = fileItem(QStringLiteral("/etc/passwd"));
        second.command = QString(4000, QLatin1Char('x'));
        const QByteArray saved = StoreFile::encode({}, {first});
        {
            Store store(path);
            store.setItems({first});
            QCOMPARE(TestHome::readFile(path), saved);
            f.log.lines.clear();
            std::optional<FileSizeLimit> limit;
            if (fullDisk)
                QVERIFY(disk->fill() > 0);
            else if (added == 1)
                limit.emplace(saved.size() + 100);
            else
                limit.emplace(2 * StoreFile::encodePieceSize + 1000);
            QList<LaunchItem> items{first};
            for (int i = 0; i < added; ++i)
                items.append(second);
            store.setItems(items);
            QCOMPARE(store.items().size(), added + 1); // memory keeps the change
        }
        QCOMPARE(TestHome::readFile(path), saved);
        QCOMPARE(QDir(QFileInfo(path).absolutePath())
                     .entryList({QStringLiteral("*.zandrit-save-*")}, QDir::Files | QDir::Hidden),
                 QStringList());
        QVERIFY2(f.log.lines.contains(
                     QStringLiteral("Zandrit: Speichern fehlgeschlagen: ")
                     + QString::fromLocal8Bit(std::strerror(fullDisk ? ENOSPC : EFBIG))),
                 qPrintable(f.log.lines.join(QLatin1Char('\n'))));
        if (fullDisk)
            QVERIFY(QFile::remove(disk->path() + QStringLiteral("/filler")));
        Store restarted(path);
        QCOMPARE(restarted.items(), QList<LaunchItem>{first});
    }

    // Temporary files of saves that were killed before their rename, beside the store file and
    // the feed: the start removes them, and nothing else.
    void leftoversAreRemovedAtStart()
    {
        Fixture f;
        const QString container = FeedContainer::path();
        const QStringList removed{f.folder() + QStringLiteral("/items.json.zandrit-save-4711-3"),
                                  container + QStringLiteral("/widget-data.json.zandrit-save-9-1")};
        const QStringList kept{f.folder() + QStringLiteral("/items.json.backup"),
                               f.folder() + QStringLiteral("/items.json.XjIsev"),
                               f.folder() + QStringLiteral("/notes.txt.zandrit-save-1-1"),
                               f.folder() + QStringLiteral("/widget-data.json.zandrit-save-1-1"),
                               container + QStringLiteral("/items.json.zandrit-save-1-1"),
                               container + QStringLiteral("/collapsed-groups.txt.zandrit-save-1-1"),
                               container + QStringLiteral("/widget-data.json.Before")};
        for (const QString &file : removed + kept)
            TestHome::writeFile(file, "{\"groups\"");
        Store store(f.storePath());
        for (const QString &file : removed)
            QVERIFY2(!QFileInfo::exists(file), qPrintable(file));
        for (const QString &file : kept)
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    }

    // A real save killed at its rename (strace stops the writer there) leaves a temporary file
    // of our writer's own naming; the next start removes it and reads the old file.
    void killedSaveIsCleanedAtNextStart()
    {
        Fixture f;
        const LaunchItem item = fileItem(QStringLiteral("/etc/hosts"));
        TestHome::writeFile(f.storePath(), StoreFile::encode({}, {item}));
        QProcess writer;
        writer.start(QStringLiteral("strace"),
                     {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"),
                      QStringLiteral("/dev/null"), QStringLiteral("-e"),
                      QStringLiteral("trace=rename,renameat,renameat2"), QStringLiteral("-e"),
                      QStringLiteral("inject=rename,renameat,renameat2:signal=KILL"),
                      QStringLiteral(ATOMIC_WRITER), f.storePath(), QStringLiteral("{}")});
        if (!writer.waitForStarted(5000))
            QSKIP("strace is not installed");
        QVERIFY(writer.waitForFinished(20000));
        const QStringList leftovers =
            QDir(f.folder()).entryList({QStringLiteral("items.json.*")}, QDir::Files);
        // strace ends itself with the signal that ended the writer.
        if (writer.exitStatus() != QProcess::CrashExit || leftovers.size() != 1)
            QSKIP("strace cannot stop a process here");
        QCOMPARE(TestHome::readFile(f.folder() + QLatin1Char('/') + leftovers.first()),
                 QByteArray("{}"));

        Store store(f.storePath());
        QCOMPARE(store.items(), QList<LaunchItem>{item});
        QCOMPARE(QDir(f.folder()).entryList(QDir::Files),
                 QStringList{QStringLiteral("items.json")});
    }

    // Texts that begin with U+FEFF, in entries and groups, come back from the file as saved.
    void markStartingATextIsKept()
    {
        Fixture f;
        const QString mark(QChar(0xFEFF));
        ItemGroup group;
        group.name = mark + QStringLiteral("Gruppe");
        group.symbol = mark;
        LaunchItem item = fileItem(mark + QStringLiteral("/etc/hosts"));
        item.name = mark + mark + QStringLiteral("Hosts");
        item.command = mark + QStringLiteral("ls\n") + mark;
        item.groupID = group.id;
        {
            Store store(f.storePath());
            store.setGroups({group});
            store.setItems({item});
        }
        Store again(f.storePath());
        QCOMPARE(again.groups(), QList<ItemGroup>{group});
        QCOMPARE(again.items(), QList<LaunchItem>{item});
        QVERIFY(f.log.lines.isEmpty());
    }

    // A number that no double holds, under keys the store does not read: the file loads as
    // usual and is kept nowhere aside.
    void numberBeyondADoubleUnderAnIgnoredKey()
    {
        Fixture f;
        const LaunchItem item = fileItem(QStringLiteral("/etc/hosts"));
        QByteArray text = StoreFile::encode({}, {item});
        text.replace("\"version\"", "\"future\" : 1e400,\n  \"version\"");
        text.replace("\"workingDirectory\"", "\"weight\" : -1e999,\n      \"workingDirectory\"");
        TestHome::writeFile(f.storePath(), text);
        Store store(f.storePath());
        QCOMPARE(store.items(), QList<LaunchItem>{item});
        QCOMPARE(f.folderEntries(), QStringList{QStringLiteral("items.json")});
        QVERIFY(f.log.lines.isEmpty());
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

        // An entry that comes back with its id (an undo of the deletion) runs once per release.
        store.setItems({plain, fresh, item});
        QCOMPARE(f.hotKeys.shortcut(name), item.shortcut);
        f.hotKeys.fireKeyUp(name);
        QCOMPARE(f.workspace.requests,
                 (QStringList{QStringLiteral("file ") + target, QStringLiteral("file ") + target,
                              QStringLiteral("file ") + target}));

        // An entry that had no shortcut runs from the assignment that gives it one.
        LaunchItem later = plain;
        later.shortcut = KeyCombo{13, 256};
        store.setItems({later, fresh, item});
        f.hotKeys.fireKeyUp(Store::shortcutName(plain.id));
        QCOMPARE(f.workspace.requests.size(), 4);
        QCOMPARE(f.workspace.requests.last(), QStringLiteral("file /etc/hosts"));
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
