// How the widget feed writer puts icon files into the icons folder, watched from outside by a
// folder watch of the test's own: a file where nothing stood appears under its name with all its
// bytes at once, without any other name in the folder; a file that cannot be made so, or that
// meets somebody else's at its name, goes the way of a temporary file renamed over the name; a
// failing write leaves nothing behind.

#include "core/widgetsync.h"

#include "platform/fileicons.h"
#include "platform/folderchanges.h"
#include "support/capturinglog.h"
#include "support/feedcontainer.h"
#include "support/recordingwidgetcenter.h"
#include "support/sampleentries.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(WidgetSync::detail::NamelessFiles)

namespace {

using WidgetSync::detail::NamelessFiles;

struct Fixture
{
    TestHome home;
    CapturingLog log;
    RecordingWidgetCenter center;
};

using FeedContainer::idText;
using FeedContainer::iconNamesOf;

QList<LaunchItem> entries(int count)
{
    QList<LaunchItem> items;
    for (int i = 0; i < count; ++i)
        items.append(SampleEntries::make(LaunchKind::Application, QStringLiteral("E%1").arg(i)));
    return items;
}

// Whether files without a name can be made in `folder` here (the kernel and the file system).
bool namelessFilesWork(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// How many descriptors this process holds open.
qsizetype openDescriptors()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size();
}

// The names that came into the folder (made, linked or renamed into it) and whether any rename
// happened there, from the events of `watch`.
struct Arrivals
{
    QStringList names;
    bool renames = false;
};

Arrivals arrivals(FolderChanges &watch)
{
    bool complete = false;
    Arrivals result;
    for (const FolderChanges::Event &event : watch.take(&complete)) {
        using Kind = FolderChanges::Kind;
        if (event.kind == Kind::Created || event.kind == Kind::MovedIn)
            result.names.append(event.name);
        if (event.kind == Kind::MovedIn || event.kind == Kind::MovedOut)
            result.renames = true;
    }
    if (!complete)
        result.names.append(QStringLiteral("<events lost>"));
    result.names.sort();
    return result;
}

// The icons folder made beforehand, with a watch of the test's own on it.
std::unique_ptr<FolderChanges> watchIconsFolder()
{
    if (!QDir().mkpath(FeedContainer::iconsFolder()))
        return nullptr;
    return FolderChanges::create(FeedContainer::iconsFolder());
}

} // namespace

class TestWidgetSyncIconFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FileIcons::shared(); }

    void cleanup()
    {
        WidgetSync::detail::setNamelessFiles(NamelessFiles::Automatic);
        WidgetSync::detail::setBeforeLinking({});
        WidgetSync::detail::setSettleTime(std::chrono::seconds(1));
        WidgetSync::detail::setFolderWatch(true);
    }

    void newIconsAppearWhole_data()
    {
        QTest::addColumn<NamelessFiles>("how");
        QTest::addColumn<bool>("watched");
        QTest::newRow("linked") << NamelessFiles::Automatic << true;
        QTest::newRow("linked, unwatched") << NamelessFiles::Automatic << false;
        QTest::newRow("linked through /proc") << NamelessFiles::ThroughProc << true;
        QTest::newRow("renamed") << NamelessFiles::Off << true;
        QTest::newRow("renamed, unwatched") << NamelessFiles::Off << false;
    }

    // Icons where nothing stood: each name appears once, with the icon's bytes, and where files
    // without a name can be made no other name comes into the folder and nothing is renamed.
    // Either way the bytes are the same, and the next call takes every file as known: with the
    // watch, its own writes are told apart from everybody else's; without it, by the stamp it
    // took of each file written, which lstat() gives again.
    void newIconsAppearWhole()
    {
        QFETCH(NamelessFiles, how);
        QFETCH(bool, watched);
        Fixture f;
        WidgetSync::detail::setNamelessFiles(how);
        WidgetSync::detail::setFolderWatch(watched);
        // Without the watch only settled files are kept; with it, nothing needs to settle.
        WidgetSync::detail::setSettleTime(watched ? std::chrono::milliseconds(60000)
                                                  : std::chrono::milliseconds(0));
        const auto watch = watchIconsFolder();
        QVERIFY(watch);
        const bool linked = how != NamelessFiles::Off
                            && namelessFilesWork(FeedContainer::iconsFolder());
        const QList<LaunchItem> items = entries(3);

        WidgetSync::sync({}, items);

        QCOMPARE(f.log.lines, QStringList());
        QCOMPARE(FeedContainer::iconNames(), iconNamesOf(items));
        const Arrivals arrived = arrivals(*watch);
        if (linked) {
            QCOMPARE(arrived.names, iconNamesOf(items));
            QVERIFY(!arrived.renames);
        } else {
            QCOMPARE(arrived.names.size(), 2 * items.size());
            QVERIFY(arrived.renames);
        }
        const QByteArray png = TestHome::readFile(FeedContainer::iconPath(idText(items[0].id)));
        QVERIFY(png.startsWith("\x89PNG"));
        QCOMPARE(QImage::fromData(png).size(), QSize(128, 128));
        mode_t mask = ::umask(0);
        ::umask(mask);
        for (const LaunchItem &item : items) {
            const QString path = FeedContainer::iconPath(idText(item.id));
            QCOMPARE(TestHome::readFile(path), png);
            struct stat info;
            QCOMPARE(::lstat(QFile::encodeName(path).constData(), &info), 0);
            QVERIFY(S_ISREG(info.st_mode));
            QCOMPARE(info.st_nlink, nlink_t(1));
            QCOMPARE(info.st_mode & 07777, 0666 & ~mask);
        }
        QCOMPARE(WidgetSync::detail::folderWatched(), watched);
        QCOMPARE(WidgetSync::detail::knownIconFileCount(), items.size());

        WidgetSync::sync({}, items);
        QCOMPARE(WidgetSync::detail::lastIconsExamined(), 0);
        QCOMPARE(arrivals(*watch).names, QStringList());

        // Known, and still put back when somebody else changes a file.
        const QString changed = FeedContainer::iconPath(idText(items[1].id));
        TestHome::writeFile(changed, "other");
        WidgetSync::sync({}, items);
        QCOMPARE(WidgetSync::detail::lastIconsExamined(), 1);
        QCOMPARE(TestHome::readFile(changed), png);
        QCOMPARE(FeedContainer::iconNames(), iconNamesOf(items));
        QCOMPARE(f.log.lines, QStringList());
    }

    void strangerAtTheNameBeforeLinking_data()
    {
        QTest::addColumn<QString>("stranger");
        QTest::newRow("a file") << "file";
        QTest::newRow("a link") << "link";
        QTest::newRow("an empty folder") << "folder";
    }

    // Somebody puts something at an icon's name while its file is being made: a file or a link
    // is replaced as any other would be (the link's target untouched), not lost in an error; a
    // folder cannot be replaced, which the call reports. Either way no other name is left.
    void strangerAtTheNameBeforeLinking()
    {
        QFETCH(QString, stranger);
        Fixture f;
        WidgetSync::detail::setSettleTime(std::chrono::milliseconds(60000));
        const QList<LaunchItem> items = entries(3);
        const QString path = FeedContainer::iconPath(idText(items[1].id));
        const QString target = f.home.path() + QStringLiteral("/target.png");
        TestHome::writeFile(target, "target");
        QStringList linking;
        WidgetSync::detail::setBeforeLinking([&](const QString &file) {
            linking.append(file);
            if (file != path)
                return;
            if (stranger == QLatin1String("file"))
                TestHome::writeFile(file, "stranger");
            else if (stranger == QLatin1String("link"))
                QFile::link(target, file);
            else
                QDir().mkdir(file);
        });
        const auto watch = watchIconsFolder();
        QVERIFY(watch);
        if (!namelessFilesWork(FeedContainer::iconsFolder()))
            QSKIP("files without a name cannot be made in this folder");

        WidgetSync::sync({}, items);

        QVERIFY(linking.contains(path));
        QCOMPARE(TestHome::readFile(target), QByteArray("target"));
        if (stranger == QLatin1String("folder")) {
            QCOMPARE(f.log.lines.size(), 1);
            QVERIFY2(f.log.lines.first().contains(path), qPrintable(f.log.lines.first()));
            QVERIFY(QFileInfo(path).isDir());
            QStringList expected = iconNamesOf(items.mid(0, 2));
            QCOMPARE(FeedContainer::iconNames(), expected);
            QVERIFY(!QFileInfo::exists(FeedContainer::feedPath()));
            return;
        }
        QCOMPARE(f.log.lines, QStringList());
        QCOMPARE(FeedContainer::iconNames(), iconNamesOf(items));
        const QByteArray png = TestHome::readFile(FeedContainer::iconPath(idText(items[0].id)));
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(TestHome::readFile(path), png);
        QCOMPARE(FeedContainer::feed()->items.size(), items.size());

        WidgetSync::detail::setBeforeLinking({});
        WidgetSync::sync({}, items);
        QCOMPARE(WidgetSync::detail::lastIconsExamined(), 0);
        QCOMPARE(TestHome::readFile(path), png);
        QCOMPARE(f.log.lines, QStringList());
    }

    // Names that somebody else brings into the folder while a call writes many icons (more
    // than the watch's events are taken for at once) are gone when the call ends, as are those
    // that stood there before; the entries' icons stay.
    void strangersDuringTheCallAreRemoved()
    {
        Fixture f;
        QList<LaunchItem> items = entries(2);
        WidgetSync::sync({}, items);
        const QString icons = FeedContainer::iconsFolder();
        TestHome::writeFile(icons + QStringLiteral("/before.txt"), "x");
        items.append(entries(300));
        int linked = 0;
        WidgetSync::detail::setBeforeLinking([&](const QString &) {
            if (++linked == 1)
                TestHome::writeFile(icons + QStringLiteral("/early.txt"), "x");
            else if (linked == 290)
                QDir().mkpath(icons + QStringLiteral("/late/inside"));
        });

        WidgetSync::sync({}, items);

        if (namelessFilesWork(icons))
            QCOMPARE(linked, 300);
        QCOMPARE(f.log.lines, QStringList());
        QCOMPARE(FeedContainer::iconNames(), iconNamesOf(items));
        WidgetSync::detail::setBeforeLinking({});
        WidgetSync::sync({}, items);
        QCOMPARE(FeedContainer::iconNames(), iconNamesOf(items));
        QCOMPARE(WidgetSync::detail::lastIconsExamined(), 0);
    }

    void failedWriteLeavesNothing_data()
    {
        QTest::addColumn<NamelessFiles>("how");
        QTest::newRow("linked") << NamelessFiles::Automatic;
        QTest::newRow("linked through /proc") << NamelessFiles::ThroughProc;
        QTest::newRow("renamed") << NamelessFiles::Off;
    }

    // A write that stops part of the way (the file size limit of the process): the call reports
    // it, and leaves no name in the folder and no file without a name open; the next call
    // writes everything.
    void failedWriteLeavesNothing()
    {
        QFETCH(NamelessFiles, how);
        Fixture f;
        WidgetSync::detail::setNamelessFiles(how);
        const QList<LaunchItem> items = entries(2);
        const qsizetype descriptors = openDescriptors();
        {
            struct rlimit old;
            QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
            const auto previous = std::signal(SIGXFSZ, SIG_IGN);
            const auto restore = qScopeGuard([&] {
                ::setrlimit(RLIMIT_FSIZE, &old);
                std::signal(SIGXFSZ, previous);
            });
            struct rlimit small = old;
            small.rlim_cur = 100;
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
            WidgetSync::sync({}, items);
        }
        QCOMPARE(f.log.lines.size(), 1);
        QVERIFY2(f.log.lines.first().contains(FeedContainer::iconPath(idText(items[0].id))),
                 qPrintable(f.log.lines.first()));
        QCOMPARE(FeedContainer::iconNames(), QStringList());
        QCOMPARE(openDescriptors(), descriptors);
        QVERIFY(!QFileInfo::exists(FeedContainer::feedPath()));
        QCOMPARE(f.center.kinds, QStringList());

        WidgetSync::sync({}, items);
        QCOMPARE(f.log.lines.size(), 1);
        QCOMPARE(FeedContainer::iconNames(), iconNamesOf(items));
        QCOMPARE(FeedContainer::feed()->items.size(), items.size());
    }
};

QTEST_MAIN(TestWidgetSyncIconFiles)
#include "tst_widgetsync_iconfiles.moc"
