// The widget feed writer against real files in a temporary HOME: the feed document, one icon per
// entry drawn from the right path, the pruning of the icons folder and the reload request.

#include "core/widgetsync.h"

#include "core/iconcache.h"
#include "platform/fileicons.h"
#include "platform/symbols.h"
#include "support/capturinglog.h"
#include "support/colourapp.h"
#include "support/feedcontainer.h"
#include "support/filetree.h"
#include "support/recordingwidgetcenter.h"
#include "support/sampleentries.h"
#include "support/testhome.h"
#include "support/widgetrecords.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>

#include <cstdio>
#include <sys/stat.h>

Q_DECLARE_METATYPE(LaunchKind)

namespace {

const QString widgetKind = QStringLiteral("ZandritWidget");

// One isolated run: a fresh HOME, captured log lines and recorded reload requests.
struct Fixture
{
    TestHome home;
    CapturingLog log;
    RecordingWidgetCenter center;

    QString appsFolder() const { return home.path() + QStringLiteral("/apps"); }
};

using FeedContainer::idText;
using FeedContainer::iconNamesOf;

WidgetItem feedItem(const LaunchItem &item, const QString &subtitle, const QString &groupID)
{
    WidgetItem feed = WidgetRecords::makeItem(idText(item.id), item.name);
    feed.isApp = item.kind == LaunchKind::Application;
    feed.subtitle = subtitle;
    feed.groupID = groupID;
    return feed;
}

QImage straight(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

void saveArtifact(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZANDRIT_TEST_ARTIFACTS");
    if (!folder.isEmpty())
        image.save(folder + QStringLiteral("/widgetsync-") + name + QStringLiteral(".png"));
}

} // namespace

class TestWidgetSync : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The icon theme is set up by the platform's icon services when they are first used.
    void initTestCase() { FileIcons::shared(); }

    // Every entry in store order with the values of its fields, the groups in order, no status
    // while the status is empty, both display flags, one icon per entry and one reload.
    void feedMatchesEntries()
    {
        Fixture f;
        ItemGroup dev;
        dev.name = QStringLiteral("Entwicklung");
        dev.symbol = QStringLiteral("hammer");
        ItemGroup media;
        media.name = QStringLiteral("Medien");
        media.symbol = QStringLiteral("film");

        const QString site = f.home.home() + QStringLiteral("/dev/site");
        QDir().mkpath(site);
        const QString plan = f.home.home() + QStringLiteral("/Documents/plan.pdf");
        TestHome::writeFile(plan, "%PDF");

        LaunchItem editor = SampleEntries::make(LaunchKind::Application, QStringLiteral("Editor"));
        editor.appPath = writeColourApp(f.appsFolder(), QStringLiteral("editor"), Qt::red);
        editor.groupID = dev.id;
        LaunchItem shell = SampleEntries::make(LaunchKind::Terminal, QStringLiteral("Server"));
        shell.command = QStringLiteral("npm start\nnpm test");
        shell.workingDirectory = site;
        shell.terminalAppPath = writeColourApp(f.appsFolder(), QStringLiteral("term"), Qt::green);
        LaunchItem folder = SampleEntries::make(LaunchKind::File, QStringLiteral("Site"));
        folder.filePath = site;
        const QUuid gone = QUuid::createUuid();
        folder.groupID = gone;
        LaunchItem document = SampleEntries::make(LaunchKind::File, QStringLiteral("Plan"));
        document.filePath = plan;
        document.groupID = media.id;

        const QList<LaunchItem> items = {editor, shell, folder, document};
        WidgetSync::sync({dev, media}, items);

        const auto feed = FeedContainer::feed();
        QVERIFY2(feed, FeedContainer::feedBytes().constData());
        const QList<WidgetGroup> groups = {
            {idText(dev.id), QStringLiteral("Entwicklung"), QStringLiteral("hammer")},
            {idText(media.id), QStringLiteral("Medien"), QStringLiteral("film")}};
        QCOMPARE(feed->groups, groups);
        const QList<WidgetItem> expected = {
            feedItem(editor, QString(), idText(dev.id)),
            feedItem(shell, QStringLiteral("npm start"), QString()),
            feedItem(folder, QStringLiteral("~/dev"), idText(gone)),
            feedItem(document, QStringLiteral("Documents"), idText(media.id))};
        QCOMPARE(feed->items, expected);
        QVERIFY(!feed->status);
        QCOMPARE(feed->showDisk, std::optional<bool>(true));
        QCOMPARE(feed->showNetwork, std::optional<bool>(true));

        // The compact form, with "/" escaped.
        const QByteArray bytes = FeedContainer::feedBytes();
        QVERIFY(!bytes.contains('\n'));
        QVERIFY(bytes.contains("\"subtitle\":\"~\\/dev\""));

        QCOMPARE(FeedContainer::iconNames(), iconNamesOf(items));
        for (const LaunchItem &item : items)
            saveArtifact(FeedContainer::icon(idText(item.id)), item.name.toLower());
        QCOMPARE(f.center.kinds, QStringList{widgetKind});
        QCOMPARE(f.log.lines, QStringList());
    }

    // The icon of each kind of entry comes from the path that stands for it, drawn at 128 × 128;
    // an empty or missing path gives the question-mark symbol.
    void iconComesFromSourcePath_data()
    {
        QTest::addColumn<LaunchKind>("kind");
        QTest::addColumn<QString>("appPath");
        QTest::addColumn<QString>("filePath");
        QTest::addColumn<QString>("terminalAppPath");
        QTest::addColumn<QString>("iconAppPath");
        QTest::addColumn<QString>("expected"); // a colour name, or "question" for the symbol

        const QString none;
        const QString red = QStringLiteral("red");
        const QString green = QStringLiteral("green");
        const QString blue = QStringLiteral("blue");
        const QString missing = QStringLiteral("missing");
        const QString question = QStringLiteral("question");

        QTest::newRow("application")
            << LaunchKind::Application << red << none << none << none << red;
        QTest::newRow("application ignores icon app")
            << LaunchKind::Application << red << green << green << blue << red;
        QTest::newRow("terminal with icon app")
            << LaunchKind::Terminal << red << red << green << blue << blue;
        QTest::newRow("terminal without icon app")
            << LaunchKind::Terminal << red << red << green << none << green;
        QTest::newRow("file") << LaunchKind::File << blue << green << blue << blue << green;
        QTest::newRow("empty path")
            << LaunchKind::Application << none << red << red << red << question;
        QTest::newRow("missing path")
            << LaunchKind::File << red << missing << red << red << question;
        QTest::newRow("terminal without any app")
            << LaunchKind::Terminal << red << red << none << none << question;
    }

    void iconComesFromSourcePath()
    {
        QFETCH(LaunchKind, kind);
        QFETCH(QString, appPath);
        QFETCH(QString, filePath);
        QFETCH(QString, terminalAppPath);
        QFETCH(QString, iconAppPath);
        QFETCH(QString, expected);

        Fixture f;
        const QHash<QString, QString> paths = {
            {QStringLiteral("red"), writeColourApp(f.appsFolder(), QStringLiteral("r"), Qt::red)},
            {QStringLiteral("green"),
             writeColourApp(f.appsFolder(), QStringLiteral("g"), Qt::green)},
            {QStringLiteral("blue"), writeColourApp(f.appsFolder(), QStringLiteral("b"), Qt::blue)},
            {QStringLiteral("missing"), f.home.home() + QStringLiteral("/gone/app.desktop")}};
        LaunchItem item = SampleEntries::make(kind, QStringLiteral("Eintrag"));
        item.appPath = paths.value(appPath);
        item.filePath = paths.value(filePath);
        item.terminalAppPath = paths.value(terminalAppPath);
        item.iconAppPath = paths.value(iconAppPath);

        WidgetSync::sync({}, {item});

        const QImage written = FeedContainer::icon(idText(item.id));
        QCOMPARE(written.size(), QSize(128, 128));
        saveArtifact(written, QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        const QString source = item.iconSourcePath();
        QCOMPARE(written, straight(IconCache::bitmap(IconCache::icon(source, 128), 128)));

        const QImage questionMark = straight(
            IconCache::bitmap(Symbols::shared().icon(QStringLiteral("questionmark.app")), 128));
        if (expected == QStringLiteral("question")) {
            QCOMPARE(written, questionMark);
        } else {
            QVERIFY(written != questionMark);
            const QHash<QString, QColor> colours = {{QStringLiteral("red"), Qt::red},
                                                    {QStringLiteral("green"), Qt::green},
                                                    {QStringLiteral("blue"), Qt::blue}};
            QCOMPARE(written.pixelColor(64, 64), colours.value(expected));
            QCOMPARE(written.pixelColor(2, 2), colours.value(expected));
        }
        QCOMPARE(f.center.kinds, QStringList{widgetKind});
    }

    // With no entries and no groups the feed holds the two empty lists and the icons folder is
    // emptied of everything in it; a link is removed, never what it points to.
    void emptyStoreEmptiesIconsFolder()
    {
        Fixture f;
        const QString icons = FeedContainer::iconsFolder();
        TestHome::writeFile(icons + QStringLiteral("/AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE.png"),
                            "old");
        TestHome::writeFile(icons + QStringLiteral("/.hidden"), "x");
        TestHome::writeFile(icons + QStringLiteral("/sub/deeper/.file"), "x");
        const QString outside = f.home.home() + QStringLiteral("/keep");
        TestHome::writeFile(outside + QStringLiteral("/precious.txt"), "keep me");
        QVERIFY(QFile::link(outside, icons + QStringLiteral("/link")));
        QVERIFY(QFile::link(outside + QStringLiteral("/precious.txt"),
                            icons + QStringLiteral("/filelink")));
        QVERIFY(QFile::link(f.home.home() + QStringLiteral("/nowhere"),
                            icons + QStringLiteral("/dangling")));
        QCOMPARE(FeedContainer::iconNames().size(), 6);

        WidgetSync::sync({}, {});

        QCOMPARE(FeedContainer::iconNames(), QStringList());
        QVERIFY(QFileInfo(icons).isDir());
        QCOMPARE(TestHome::readFile(outside + QStringLiteral("/precious.txt")),
                 QByteArray("keep me"));
        QCOMPARE(FeedContainer::feedBytes(),
                 QByteArray("{\"groups\":[],\"items\":[],\"showDisk\":true,\"showNetwork\":true}"));
        QCOMPARE(f.center.kinds, QStringList{widgetKind});
    }

    // An "icons" that is a link, to a folder full of files, to a file or to nothing, is never
    // followed: the link itself goes, a real folder takes its place, and what the link pointed
    // to stays exactly as it was.
    void linkedIconsFolderIsReplaced_data()
    {
        QTest::addColumn<QString>("target"); // relative to HOME

        QTest::newRow("folder") << QStringLiteral("pictures");
        QTest::newRow("file") << QStringLiteral("pictures/.hidden");
        QTest::newRow("nothing") << QStringLiteral("nowhere");
    }

    void linkedIconsFolderIsReplaced()
    {
        QFETCH(QString, target);

        Fixture f;
        const QString pictures = f.home.home() + QStringLiteral("/pictures");
        TestHome::writeFile(pictures + QStringLiteral("/holiday.png"), "holiday");
        TestHome::writeFile(pictures + QStringLiteral("/.hidden"), "hidden");
        TestHome::writeFile(pictures + QStringLiteral("/2024/summer/beach.png"), "beach");
        TestHome::writeFile(pictures + QStringLiteral("/2024/.thumbnails/beach.png"), "thumb");
        QVERIFY(QFile::link(pictures + QStringLiteral("/holiday.png"),
                            pictures + QStringLiteral("/latest.png")));
        const auto before = FileTree::snapshot(pictures);

        QVERIFY(QDir().mkpath(FeedContainer::path()));
        const QString icons = FeedContainer::iconsFolder();
        QVERIFY(QFile::link(f.home.home() + u'/' + target, icons));

        const LaunchItem item = SampleEntries::make(LaunchKind::Application, QStringLiteral("A"));
        WidgetSync::sync({}, {item});

        QCOMPARE(f.log.lines, QStringList());
        QCOMPARE(FileTree::snapshot(pictures), before);
        QVERIFY(!QFileInfo(icons).isSymLink());
        QVERIFY(QFileInfo(icons).isDir());
        QCOMPARE(FeedContainer::iconNames(), iconNamesOf({item}));
        QCOMPARE(f.center.kinds, QStringList{widgetKind});
    }

    // An icon whose bytes are already on disk is left as it is; one whose bytes differ, a missing
    // one and one whose name is a link are written, the link's target untouched.
    void onlyChangedIconsAreWritten()
    {
        Fixture f;
        const LaunchItem same = SampleEntries::make(LaunchKind::Application, QStringLiteral("A"));
        const LaunchItem stale = SampleEntries::make(LaunchKind::Application, QStringLiteral("B"));
        const LaunchItem missing =
            SampleEntries::make(LaunchKind::Application, QStringLiteral("C"));
        const LaunchItem linked = SampleEntries::make(LaunchKind::Application, QStringLiteral("D"));
        const QList<LaunchItem> items = {same, stale, missing, linked};
        WidgetSync::sync({}, items);
        const QByteArray png = TestHome::readFile(FeedContainer::iconPath(idText(same.id)));
        QVERIFY(!png.isEmpty());

        // A rewrite would give a file of this moment.
        const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
        for (const LaunchItem &item : items) {
            QFile icon(FeedContainer::iconPath(idText(item.id)));
            QVERIFY(icon.open(QIODevice::ReadWrite));
            QVERIFY(icon.setFileTime(old, QFileDevice::FileModificationTime));
        }
        TestHome::writeFile(FeedContainer::iconPath(idText(stale.id)), "stale");
        QVERIFY(QFile::remove(FeedContainer::iconPath(idText(missing.id))));
        const QString target = f.home.home() + QStringLiteral("/target.png");
        TestHome::writeFile(target, "target");
        QVERIFY(QFile::remove(FeedContainer::iconPath(idText(linked.id))));
        QVERIFY(QFile::link(target, FeedContainer::iconPath(idText(linked.id))));

        WidgetSync::sync({}, items);

        const auto modified = [](const LaunchItem &item) {
            return QFileInfo(FeedContainer::iconPath(idText(item.id))).lastModified();
        };
        QCOMPARE(modified(same), old);
        for (const LaunchItem &item : {stale, missing, linked}) {
            QVERIFY(modified(item) > old);
            QVERIFY(!QFileInfo(FeedContainer::iconPath(idText(item.id))).isSymLink());
            QCOMPARE(TestHome::readFile(FeedContainer::iconPath(idText(item.id))), png);
        }
        QCOMPARE(TestHome::readFile(target), QByteArray("target"));
        QCOMPARE(FeedContainer::iconNames(), iconNamesOf(items));
        QCOMPARE(f.log.lines, QStringList());
    }

    void iconChangedInPlaceIsRewritten_data()
    {
        QTest::addColumn<bool>("watched");
        QTest::addColumn<bool>("settled");
        QTest::addColumn<int>("known");
        // With the watch on the icons folder a file is known from the moment it is written,
        // fresh or not: the watch reports the later write.
        QTest::newRow("watched, fresh file") << true << false << 1;
        // Without it, a file compared after it had stood a while: later calls take it as known
        // while lstat() shows the same file unchanged.
        QTest::newRow("unwatched, known file") << false << true << 1;
        // Compared right after it was written: a write in the same tick of the file system's
        // clock could leave its times as they were, so it is compared again.
        QTest::newRow("unwatched, fresh file") << false << false << 0;
    }

    // Another writer puts other bytes of the same length into an icon file in place: the next
    // call puts the entry's icon back.
    void iconChangedInPlaceIsRewritten()
    {
        QFETCH(bool, watched);
        QFETCH(bool, settled);
        QFETCH(int, known);
        Fixture f;
        struct Settle
        {
            Settle(std::chrono::milliseconds time, bool watched)
            {
                WidgetSync::detail::setSettleTime(time);
                WidgetSync::detail::setFolderWatch(watched);
            }
            ~Settle()
            {
                WidgetSync::detail::setSettleTime(std::chrono::seconds(1));
                WidgetSync::detail::setFolderWatch(true);
            }
        } settle(settled ? std::chrono::milliseconds(50) : std::chrono::milliseconds(60000),
                 watched);
        const LaunchItem item = SampleEntries::make(LaunchKind::Application, QStringLiteral("A"));
        const QString path = FeedContainer::iconPath(idText(item.id));
        WidgetSync::sync({}, {item});
        const QByteArray png = TestHome::readFile(path);
        QVERIFY(!png.isEmpty());
        if (settled)
            QTest::qWait(100);
        WidgetSync::sync({}, {item});
        QCOMPARE(WidgetSync::detail::folderWatched(), watched);
        QCOMPARE(WidgetSync::detail::knownIconFileCount(), known);

        QByteArray other = png;
        other[other.size() / 2] = char(other.at(other.size() / 2) ^ 0x5a);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QCOMPARE(file.write(other), other.size());
        }
        QCOMPARE(TestHome::readFile(path), other);
        WidgetSync::sync({}, {item});
        QCOMPARE(TestHome::readFile(path), png);
        QCOMPARE(f.log.lines, QStringList());
    }

    // While the icons folder is watched, a known icon file is not looked at again; whatever
    // somebody else does to it, or to the folder, still brings the entry's icon back at the
    // next call, also when the file's size and times stay as they were.
    void iconChangedBehindTheWatchIsPutBack_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("written in place, times put back") << "in place";
        QTest::newRow("replaced by a rename in the folder") << "rename";
        QTest::newRow("replaced by a file moved in from elsewhere") << "moved in";
        QTest::newRow("removed") << "removed";
        QTest::newRow("replaced by a link") << "link";
        QTest::newRow("icons folder replaced by a copy") << "folder copy";
        QTest::newRow("icons folder moved away and back") << "folder back";
    }

    void iconChangedBehindTheWatchIsPutBack()
    {
        QFETCH(QString, change);
        Fixture f;
        // Nothing counts as settled: only the watch can tell that a file is unchanged.
        WidgetSync::detail::setSettleTime(std::chrono::milliseconds(60000));
        const auto restore = qScopeGuard(
            [] { WidgetSync::detail::setSettleTime(std::chrono::seconds(1)); });
        QList<LaunchItem> items;
        for (const char *name : {"A", "B", "C"})
            items.append(SampleEntries::make(LaunchKind::Application, QString::fromUtf8(name)));
        WidgetSync::sync({}, items);
        WidgetSync::sync({}, items);
        QVERIFY(WidgetSync::detail::folderWatched());
        QCOMPARE(WidgetSync::detail::lastIconsExamined(), 0);

        const QString icons = FeedContainer::iconsFolder();
        const QString path = FeedContainer::iconPath(idText(items[1].id));
        const QByteArray png = TestHome::readFile(path);
        QByteArray other = png;
        other[other.size() / 2] = char(other.at(other.size() / 2) ^ 0x5a);
        const QDateTime modified = QFileInfo(path).lastModified();
        const auto setTime = [&](const QString &file) {
            QFile handle(file);
            QVERIFY(handle.open(QIODevice::ReadWrite));
            QVERIFY(handle.setFileTime(modified, QFileDevice::FileModificationTime));
        };
        const QString elsewhere = f.home.path() + QStringLiteral("/elsewhere");
        if (change == QLatin1String("in place")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QCOMPARE(file.write(other), other.size());
            file.close();
            setTime(path);
        } else if (change == QLatin1String("rename") || change == QLatin1String("moved in")) {
            const QString beside = change == QLatin1String("rename")
                                       ? icons + QStringLiteral("/new.tmp")
                                       : elsewhere + QStringLiteral("/new.png");
            TestHome::writeFile(beside, other);
            setTime(beside);
            QVERIFY(::rename(QFile::encodeName(beside).constData(),
                             QFile::encodeName(path).constData())
                    == 0);
        } else if (change == QLatin1String("removed")) {
            QVERIFY(QFile::remove(path));
        } else if (change == QLatin1String("link")) {
            TestHome::writeFile(elsewhere + QStringLiteral("/target.png"), other);
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::link(elsewhere + QStringLiteral("/target.png"), path));
        } else {
            // The whole folder moved away; in its place the same names, one with other bytes.
            QVERIFY(QDir().mkpath(elsewhere));
            QVERIFY(QDir().rename(icons, elsewhere + QStringLiteral("/icons")));
            if (change == QLatin1String("folder copy")) {
                QVERIFY(QDir().mkpath(icons));
                for (const QString &name : QDir(elsewhere + QStringLiteral("/icons"))
                                               .entryList(QDir::Files)) {
                    QVERIFY(QFile::copy(elsewhere + QStringLiteral("/icons/") + name,
                                        icons + QLatin1Char('/') + name));
                }
            } else {
                QVERIFY(QDir().rename(elsewhere + QStringLiteral("/icons"), icons));
            }
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QCOMPARE(file.write(other), other.size());
            file.close();
            setTime(path);
        }

        WidgetSync::sync({}, items);
        QVERIFY(WidgetSync::detail::lastIconsExamined() >= 1);
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(TestHome::readFile(path), png);
        QCOMPARE(FeedContainer::iconNames(), iconNamesOf(items));
        if (change == QLatin1String("link"))
            QCOMPARE(TestHome::readFile(elsewhere + QStringLiteral("/target.png")), other);
        // Known again, and not looked at again.
        WidgetSync::sync({}, items);
        QCOMPARE(WidgetSync::detail::lastIconsExamined(), 0);
        QCOMPARE(TestHome::readFile(path), png);
        QCOMPARE(f.log.lines, QStringList());
    }

    // Events that the system drops, because more came than it keeps, leave nothing unseen:
    // the next call looks at every file again, and the one after needs no look again.
    void droppedEventsLeaveNothingUnseen()
    {
        Fixture f;
        WidgetSync::detail::setSettleTime(std::chrono::milliseconds(60000));
        const auto restore = qScopeGuard(
            [] { WidgetSync::detail::setSettleTime(std::chrono::seconds(1)); });
        QList<LaunchItem> items;
        for (const char *name : {"A", "B"})
            items.append(SampleEntries::make(LaunchKind::Application, QString::fromUtf8(name)));
        WidgetSync::sync({}, items);
        WidgetSync::sync({}, items);
        QVERIFY(WidgetSync::detail::folderWatched());
        QCOMPARE(WidgetSync::detail::lastIconsExamined(), 0);

        // More events than the system keeps for a watch, then an icon changed.
        bool ok = false;
        const int limit = TestHome::readFile(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"))
                              .trimmed()
                              .toInt(&ok);
        QVERIFY(ok && limit > 0 && limit <= 1 << 20);
        // Two names in turn: the system merges an event into an equal one just before it.
        const QByteArray strangers[] = {QFile::encodeName(FeedContainer::iconsFolder() + "/x"),
                                        QFile::encodeName(FeedContainer::iconsFolder() + "/y")};
        for (const QByteArray &stranger : strangers)
            TestHome::writeFile(QFile::decodeName(stranger), "x");
        for (int i = 0; i <= limit; ++i)
            QCOMPARE(::chmod(strangers[i % 2].constData(), i % 4 < 2 ? 0600 : 0644), 0);
        const QString path = FeedContainer::iconPath(idText(items[0].id));
        const QByteArray png = TestHome::readFile(path);
        TestHome::writeFile(path, "other");

        WidgetSync::sync({}, items);
        QCOMPARE(WidgetSync::detail::lastIconsExamined(), 2);
        QCOMPARE(TestHome::readFile(path), png);
        QCOMPARE(FeedContainer::iconNames(), iconNamesOf(items));
        WidgetSync::sync({}, items);
        QVERIFY(WidgetSync::detail::folderWatched());
        QCOMPARE(WidgetSync::detail::lastIconsExamined(), 0);
        QCOMPARE(f.log.lines, QStringList());
    }

    // A folder that somebody put at a known icon's name, while the icons folder is watched,
    // is met at the next call: it cannot take the icon, which the call reports.
    void folderAtKnownIconNameIsReported()
    {
        Fixture f;
        const LaunchItem item = SampleEntries::make(LaunchKind::Application, QStringLiteral("A"));
        WidgetSync::sync({}, {item});
        WidgetSync::sync({}, {item});
        QVERIFY(WidgetSync::detail::folderWatched());
        QCOMPARE(WidgetSync::detail::lastIconsExamined(), 0);
        const QString path = FeedContainer::iconPath(idText(item.id));
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
        WidgetSync::sync({}, {item});
        QCOMPARE(f.log.lines.size(), 1);
        QVERIFY2(f.log.lines.first().contains(path), qPrintable(f.log.lines.first()));
    }

    // The encoded icons kept between calls are those of the last call's entries.
    void keptIconsFollowTheEntries()
    {
        Fixture f;
        QList<LaunchItem> items;
        for (const Qt::GlobalColor colour : {Qt::red, Qt::green, Qt::blue}) {
            LaunchItem item = SampleEntries::make(LaunchKind::Application, QStringLiteral("App"));
            item.appPath = writeColourApp(f.appsFolder(), QString::number(colour), colour);
            items.append(item);
        }
        items.append(items.first());
        items.last().id = QUuid::createUuid();
        WidgetSync::sync({}, items);
        QCOMPARE(WidgetSync::detail::cachedPngCount(), 3);
        WidgetSync::sync({}, items.mid(1, 1));
        QCOMPARE(WidgetSync::detail::cachedPngCount(), 1);
        WidgetSync::sync({}, {});
        QCOMPARE(WidgetSync::detail::cachedPngCount(), 0);
    }

    // The icons folder is made, with its parents, when it is missing.
    void iconsFolderMadeWhenMissing()
    {
        Fixture f;
        QVERIFY(!QFileInfo::exists(FeedContainer::path()));
        const LaunchItem item = SampleEntries::make(LaunchKind::Application, QStringLiteral("A"));
        WidgetSync::sync({}, {item});
        QCOMPARE(FeedContainer::iconNames(), iconNamesOf({item}));
        QVERIFY(FeedContainer::feed());
    }

    // A deleted entry's icon goes at the next call, and so does any other name someone put
    // there; the icons of the remaining entries stay.
    void deletedEntryLosesItsIcon()
    {
        Fixture f;
        const LaunchItem kept = SampleEntries::make(LaunchKind::Application, QStringLiteral("A"));
        const LaunchItem deleted =
            SampleEntries::make(LaunchKind::Application, QStringLiteral("B"));
        WidgetSync::sync({}, {kept, deleted});
        QCOMPARE(FeedContainer::iconNames(), iconNamesOf({kept, deleted}));

        const QString icons = FeedContainer::iconsFolder();
        TestHome::writeFile(icons + QStringLiteral("/notes.txt"), "stranger");
        // Names are compared exactly: the lower-case id is somebody else's file.
        TestHome::writeFile(icons + QLatin1Char('/') + idText(kept.id).toLower()
                                + QStringLiteral(".png"),
                            "stranger");

        WidgetSync::sync({}, {kept});

        QCOMPARE(FeedContainer::iconNames(), iconNamesOf({kept}));
        QCOMPARE(FeedContainer::feed()->items.size(), 1);
        QCOMPARE(f.center.kinds, QStringList({widgetKind, widgetKind}));
    }

    // The status goes into the feed unchanged unless it is empty, in which case there is no
    // "status" key at all.
    void statusLeftOutOnlyWhenEmpty_data()
    {
        QTest::addColumn<WidgetStatus>("status");
        QTest::addColumn<QByteArray>("written"); // the "status" value; empty: no key

        WidgetStatus empty;
        QTest::newRow("empty") << empty << QByteArray();
        WidgetStatus tailscale;
        tailscale.tailscale = true;
        QTest::newRow("only tailscale")
            << tailscale << QByteArray("{\"hosts\":[],\"ports\":[],\"tailscale\":true}");
        WidgetStatus tailscaleDown;
        tailscaleDown.tailscale = false;
        QTest::newRow("tailscale false")
            << tailscaleDown << QByteArray("{\"hosts\":[],\"ports\":[],\"tailscale\":false}");
        WidgetStatus backup;
        backup.backup = WidgetStatus::Backup();
        QTest::newRow("backup with no fields")
            << backup << QByteArray("{\"backup\":{},\"hosts\":[],\"ports\":[]}");
        WidgetStatus full;
        full.ports = {{8080, true}, {5432, false}};
        full.hosts = {WidgetRecords::makeHost(QStringLiteral("web"), true,
                                              QStringLiteral("https://example.org/"))};
        QTest::newRow("ports and hosts")
            << full
            << QByteArray("{\"hosts\":[{\"name\":\"web\",\"ok\":true,\"url\":\"https:\\/\\/"
                          "example.org\\/\"}],\"ports\":[{\"open\":true,\"port\":8080},"
                          "{\"open\":false,\"port\":5432}]}");
    }

    void statusLeftOutOnlyWhenEmpty()
    {
        QFETCH(WidgetStatus, status);
        QFETCH(QByteArray, written);

        Fixture f;
        WidgetSync::detail::sync({}, {}, status, true, true);
        const QByteArray bytes = FeedContainer::feedBytes();
        const QJsonObject document = QJsonDocument::fromJson(bytes).object();
        if (written.isEmpty()) {
            QVERIFY2(!document.contains(QStringLiteral("status")), bytes.constData());
            QVERIFY(!FeedContainer::feed()->status);
        } else {
            QVERIFY2(bytes.contains("\"status\":" + written), bytes.constData());
            QCOMPARE(FeedContainer::feed()->status, std::optional<WidgetStatus>(status));
        }
    }

    // Both display flags are always written, whatever their values.
    void displayFlagsAlwaysWritten_data()
    {
        QTest::addColumn<bool>("showDisk");
        QTest::addColumn<bool>("showNetwork");
        QTest::newRow("both") << true << true;
        QTest::newRow("disk only") << true << false;
        QTest::newRow("network only") << false << true;
        QTest::newRow("neither") << false << false;
    }

    void displayFlagsAlwaysWritten()
    {
        QFETCH(bool, showDisk);
        QFETCH(bool, showNetwork);

        Fixture f;
        WidgetSync::detail::sync({}, {}, WidgetStatus(), showDisk, showNetwork);
        const QJsonObject document = QJsonDocument::fromJson(FeedContainer::feedBytes()).object();
        QCOMPARE(document.value(QStringLiteral("showDisk")), QJsonValue(showDisk));
        QCOMPARE(document.value(QStringLiteral("showNetwork")), QJsonValue(showNetwork));
    }

    // The feed's name in older versions is deleted by a successful call; its absence is no error.
    void legacyFeedDeleted()
    {
        Fixture f;
        TestHome::writeFile(FeedContainer::legacyFeedPath(), "[{\"name\":\"alt\"}]");
        WidgetSync::sync({}, {});
        QVERIFY(!QFileInfo::exists(FeedContainer::legacyFeedPath()));
        WidgetSync::sync({}, {});
        QVERIFY(!QFileInfo::exists(FeedContainer::legacyFeedPath()));
        QCOMPARE(f.center.kinds, QStringList({widgetKind, widgetKind}));
        QCOMPARE(f.log.lines, QStringList());
    }
};

QTEST_MAIN(TestWidgetSync)
#include "tst_widgetsync.moc"
