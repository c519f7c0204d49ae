// The finder that keeps its answers from pass to pass (real folders in a temporary HOME): a pass
// with nothing changed looks at no folder, and each change that can alter an answer between two
// passes replaces it: ".git" made, removed or renamed in the folder or above it, the folder's
// path turned from file to folder and back, a folder on the path renamed away and another put in
// its place, a link on the path re-pointed or the folder it leads through replaced, a ".git"
// file's "gitdir:" line rewritten, permissions on the path changed, the system's queue of changes
// overflowing, the mount table changing; with no watches to be had, every pass looks again.

#include "core/gitinfo.h"

#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <functional>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using Step = std::function<void(const QString &root)>;
Q_DECLARE_METATYPE(Step)

namespace {

using Keeping = GitInfo::GitDirFinder::Keeping;

QString describe(const GitInfo::GitDirFinder::Found &found)
{
    return QStringLiteral("%1 | %2 | %3")
        .arg(found.gitDir.value_or(QStringLiteral("<none>")), found.path,
             found.isDirectory ? QStringLiteral("folder") : QStringLiteral("no folder"));
}

// What a finder made for one pass says now.
QString fresh(const QString &folder)
{
    return describe(GitInfo::GitDirFinder().find(folder));
}

void makeFolder(const QString &path)
{
    QVERIFY2(QDir().mkpath(path), qPrintable(path));
}

void removeFolder(const QString &path)
{
    QVERIFY2(QDir(path).removeRecursively(), qPrintable(path));
}

void rename(const QString &from, const QString &to)
{
    QVERIFY2(::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData())
                 == 0,
             qPrintable(from));
}

void link(const QString &target, const QString &path)
{
    QVERIFY2(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData())
                 == 0,
             qPrintable(path));
}

// Writes `text` into the existing file at `path` in place (no new file behind the name).
void overwrite(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
    QCOMPARE(file.write(text), text.size());
}

void setMode(const QString &path, mode_t mode)
{
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// Opens every folder at and below `path` to its owner again.
void openUp(const QString &path)
{
    ::chmod(QFile::encodeName(path).constData(), 0755);
    const QDir dir(path);
    for (const QString &name :
         dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks))
        openUp(dir.filePath(name));
}

// The number the system lets wait in one watch's queue; 0 when unknown.
int queueLimit()
{
    QFile file(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().toInt();
}

} // namespace

class TestGitDirFinderKept : public QObject
{
    Q_OBJECT

private:
    TestHome m_home;
    int m_rows = 0;

    QString home() const { return m_home.home(); }
    // A fresh folder for one test row.
    QString newRoot()
    {
        const QString root = home() + QStringLiteral("/rows/%1").arg(++m_rows);
        makeFolder(root);
        return root;
    }

private Q_SLOTS:
    void cleanup()
    {
        // No folder that nobody may enter is left behind.
        openUp(home() + QStringLiteral("/rows"));
    }

    void keptAnswerFollowsChange_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<Step>("setup");
        QTest::addColumn<Step>("change");
        // Whether the change alters the answer for this process (permissions do not stop root).
        QTest::addColumn<bool>("answerChanges");
        QTest::addColumn<int>("watchLimit");

        struct Row
        {
            const char *name;
            QString folder;
            Step setup;
            Step change;
            bool answerChanges = true;
        };
        const auto at = [](const QString &root, const char *path) {
            return root + QLatin1Char('/') + QLatin1String(path);
        };
        const bool root = ::geteuid() == 0;
        const QList<Row> rows = {
            {".git made in the folder", QStringLiteral("r/a/b"),
             [=](const QString &r) { makeFolder(at(r, "r/.git")), makeFolder(at(r, "r/a/b")); },
             [=](const QString &r) { makeFolder(at(r, "r/a/b/.git")); }},
            {".git made in an ancestor", QStringLiteral("p/a/b"),
             [=](const QString &r) { makeFolder(at(r, "p/a/b")); },
             [=](const QString &r) { makeFolder(at(r, "p/.git")); }},
            {".git file made in an ancestor", QStringLiteral("p/a/b"),
             [=](const QString &r) { makeFolder(at(r, "p/a/b")); },
             [=](const QString &r) { TestHome::writeFile(at(r, "p/a/.git"), "gitdir: /x/y\n"); }},
            {".git removed in an ancestor", QStringLiteral("r/a/b"),
             [=](const QString &r) { makeFolder(at(r, "r/.git")), makeFolder(at(r, "r/a/.git")),
                                     makeFolder(at(r, "r/a/b")); },
             [=](const QString &r) { removeFolder(at(r, "r/a/.git")); }},
            {".git removed in the folder", QStringLiteral("r/a"),
             [=](const QString &r) { makeFolder(at(r, "r/a/.git")); },
             [=](const QString &r) { removeFolder(at(r, "r/a/.git")); }},
            {".git renamed away", QStringLiteral("r/a/b"),
             [=](const QString &r) { makeFolder(at(r, "r/.git")), makeFolder(at(r, "r/a/.git")),
                                     makeFolder(at(r, "r/a/b")); },
             [=](const QString &r) { rename(at(r, "r/a/.git"), at(r, "r/a/old")); }},
            {".git renamed into place", QStringLiteral("r/a/b"),
             [=](const QString &r) { makeFolder(at(r, "r/a/b")), makeFolder(at(r, "r/a/new")); },
             [=](const QString &r) { rename(at(r, "r/a/new"), at(r, "r/a/.git")); }},
            {"file turned into a folder", QStringLiteral("r/entry"),
             [=](const QString &r) { makeFolder(at(r, "r/.git"));
                                     TestHome::writeFile(at(r, "r/entry"), "file"); },
             [=](const QString &r) { QVERIFY(QFile::remove(at(r, "r/entry")));
                                     makeFolder(at(r, "r/entry")); }},
            {"folder turned into a file", QStringLiteral("r/entry"),
             [=](const QString &r) { makeFolder(at(r, "r/.git")), makeFolder(at(r, "r/entry")); },
             [=](const QString &r) { removeFolder(at(r, "r/entry"));
                                     TestHome::writeFile(at(r, "r/entry"), "file"); }},
            {"missing folder made", QStringLiteral("r/x/y"),
             [=](const QString &r) { makeFolder(at(r, "r/.git")); },
             [=](const QString &r) { makeFolder(at(r, "r/x/y")); }},
            {"folder on the path renamed away, another put in its place", QStringLiteral("p/x/a/b"),
             [=](const QString &r) { makeFolder(at(r, "p/x/a/.git")), makeFolder(at(r, "p/x/a/b")); },
             [=](const QString &r) { rename(at(r, "p/x"), at(r, "p/gone"));
                                     makeFolder(at(r, "p/x/a/b")); }},
            {"link on the path re-pointed", QStringLiteral("p/link/sub"),
             [=](const QString &r) { makeFolder(at(r, "p/t1/.git")), makeFolder(at(r, "p/t1/sub"));
                                     makeFolder(at(r, "p/t2/sub"));
                                     link(QStringLiteral("t1"), at(r, "p/link")); },
             [=](const QString &r) { link(QStringLiteral("t2"), at(r, "p/new"));
                                     rename(at(r, "p/new"), at(r, "p/link")); }},
            {"link made dangling", QStringLiteral("p/link"),
             [=](const QString &r) { makeFolder(at(r, "p/t1/.git"));
                                     link(at(r, "p/t1"), at(r, "p/link")); },
             [=](const QString &r) { removeFolder(at(r, "p/t1")); }},
            {"folder a link leads through replaced", QStringLiteral("p/link"),
             [=](const QString &r) { makeFolder(at(r, "p/t/inner/.git"));
                                     link(QStringLiteral("../p/t/inner"), at(r, "p/link")); },
             [=](const QString &r) { rename(at(r, "p/t"), at(r, "p/old"));
                                     makeFolder(at(r, "p/t/inner")); }},
            {"link leading to a link re-pointed", QStringLiteral("p/first/sub"),
             [=](const QString &r) { makeFolder(at(r, "p/t1/sub/.git")), makeFolder(at(r, "p/t2/sub"));
                                     link(QStringLiteral("t1"), at(r, "p/second"));
                                     link(QStringLiteral("second"), at(r, "p/first")); },
             [=](const QString &r) { QVERIFY(QFile::remove(at(r, "p/second")));
                                     link(QStringLiteral("t2"), at(r, "p/second")); }},
            {"gitdir line rewritten in place", QStringLiteral("w/sub"),
             [=](const QString &r) { makeFolder(at(r, "w/sub"));
                                     TestHome::writeFile(at(r, "w/.git"), "gitdir: /x/one\n"); },
             [=](const QString &r) { overwrite(at(r, "w/.git"), "gitdir: /x/two\n"); }},
            {"gitdir file replaced", QStringLiteral("w/sub"),
             [=](const QString &r) { makeFolder(at(r, "w/sub"));
                                     TestHome::writeFile(at(r, "w/.git"), "gitdir: /x/one\n"); },
             [=](const QString &r) { TestHome::writeFile(at(r, "w/next"), "gitdir: ../two\n");
                                     rename(at(r, "w/next"), at(r, "w/.git")); }},
            {"gitdir line spoilt", QStringLiteral("w/sub"),
             [=](const QString &r) { makeFolder(at(r, "w/sub")), makeFolder(at(r, ".git"));
                                     TestHome::writeFile(at(r, "w/.git"), "gitdir: /x/one\n"); },
             [=](const QString &r) { overwrite(at(r, "w/.git"), "nonsense\n"); }},
            {"permissions on an ancestor taken away", QStringLiteral("p/a/b"),
             [=](const QString &r) { makeFolder(at(r, "p/a/b")), makeFolder(at(r, "p/a/.git")); },
             [=](const QString &r) { setMode(at(r, "p/a"), 0); }, !root},
            {"permissions on an ancestor given back", QStringLiteral("p/a/b"),
             [=](const QString &r) { makeFolder(at(r, "p/a/b")), makeFolder(at(r, "p/a/.git"));
                                     setMode(at(r, "p"), 0); },
             [=](const QString &r) { setMode(at(r, "p"), 0755); }, !root},
        };
        for (const int limit : {-1, 0, 3}) {
            for (const Row &row : rows) {
                QTest::addRow("%s, watches %d", row.name, limit)
                    << row.folder << row.setup << row.change << row.answerChanges << limit;
            }
        }
    }

    // The kept answer before the change is what a new finder gives, and is given again without
    // a look while nothing changes (when its folders are watched); after the change, the kept
    // finder looks again and gives what a new finder gives.
    void keptAnswerFollowsChange()
    {
        QFETCH(QString, folder);
        QFETCH(Step, setup);
        QFETCH(Step, change);
        QFETCH(bool, answerChanges);
        QFETCH(int, watchLimit);
        const QString root = newRoot();
        setup(root);
        if (QTest::currentTestFailed())
            return;
        const QString path = root + QLatin1Char('/') + folder;
        GitInfo::GitDirFinder finder(Keeping::Watched, watchLimit);
        finder.newPass();
        const QString before = describe(finder.find(path));
        QCOMPARE(before, fresh(path));
        if (watchLimit >= 0)
            QVERIFY(finder.watchCount() <= watchLimit);

        qint64 looks = GitInfo::fileSystemLooks();
        finder.newPass();
        QCOMPARE(describe(finder.find(path)), before);
        if (watchLimit < 0)
            QCOMPARE(GitInfo::fileSystemLooks(), looks);

        change(root);
        looks = GitInfo::fileSystemLooks();
        finder.newPass();
        const QString after = describe(finder.find(path));
        QCOMPARE(after, fresh(path));
        QVERIFY(GitInfo::fileSystemLooks() > looks);
        if (answerChanges)
            QVERIFY(after != before);

        // Within a pass the answer stays as first given.
        QCOMPARE(describe(finder.find(path)), after);
    }

    // Names that lie on no path looked up, written in the folders that are watched (the folder
    // itself, its parent, the home folder), cost no look.
    void otherNamesCostNoLook()
    {
        const QString root = newRoot();
        makeFolder(root + QStringLiteral("/repo/.git"));
        makeFolder(root + QStringLiteral("/repo/src"));
        const QStringList folders = {root + QStringLiteral("/repo/src"), root,
                                     root + QStringLiteral("/missing/deeper")};
        GitInfo::GitDirFinder finder(Keeping::Watched);
        finder.newPass();
        QStringList before;
        for (const QString &folder : folders)
            before.append(describe(finder.find(folder)));

        for (const QString &dir : {root + QStringLiteral("/repo/src"), root + QStringLiteral("/repo"),
                                   root, home()}) {
            TestHome::writeFile(dir + QStringLiteral("/notes.txt"), "written");
            overwrite(dir + QStringLiteral("/notes.txt"), "again");
            rename(dir + QStringLiteral("/notes.txt"), dir + QStringLiteral("/renamed.txt"));
            makeFolder(dir + QStringLiteral("/build"));
            QVERIFY(QFile::remove(dir + QStringLiteral("/renamed.txt")));
        }
        const qint64 looks = GitInfo::fileSystemLooks();
        const qint64 lookups = GitInfo::folderLookups();
        finder.newPass();
        QStringList after;
        for (const QString &folder : folders)
            after.append(describe(finder.find(folder)));
        QCOMPARE(after, before);
        QCOMPARE(GitInfo::fileSystemLooks(), looks);
        QCOMPARE(GitInfo::folderLookups() - lookups, qint64(folders.size()));
    }

    // When the system drops changes because too many waited, everything kept is dropped: a
    // ".git" made after the queue filled up (its change lost) is seen.
    void lostChangesDropEverything()
    {
        const int limit = queueLimit();
        if (limit <= 0 || limit > 1000000)
            QSKIP("the size of the system's queue of changes is not known");
        const QString root = newRoot();
        makeFolder(root + QStringLiteral("/.git"));
        makeFolder(root + QStringLiteral("/a"));
        const QString folder = root + QStringLiteral("/a");
        GitInfo::GitDirFinder finder(Keeping::Watched);
        finder.newPass();
        QCOMPARE(describe(finder.find(folder)), fresh(folder));

        // Three changes each (made, closed after writing, removed), more than the queue holds.
        const QByteArray junk = QFile::encodeName(folder + QStringLiteral("/junk"));
        for (int i = 0; i < limit / 3 + 10; ++i) {
            const int fd = ::open(junk.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
            QCOMPARE(::unlink(junk.constData()), 0);
        }
        makeFolder(folder + QStringLiteral("/.git"));
        finder.newPass();
        QCOMPARE(describe(finder.find(folder)), fresh(folder));
        QCOMPARE(*finder.find(folder).gitDir, folder + QStringLiteral("/.git"));
    }

    // A file system mounted over a folder on the path is reported by no watch; the change of
    // the mount table drops what was kept. Between passes the finder holds no folder open, so
    // the file system can be unmounted. Needs the right to mount (skipped without it).
    void mountOverThePath()
    {
        const QString root = newRoot();
        makeFolder(root + QStringLiteral("/over/a/.git"));
        const QString folder = root + QStringLiteral("/over/a");
        GitInfo::GitDirFinder finder(Keeping::Watched);
        finder.newPass();
        const QString before = describe(finder.find(folder));
        QCOMPARE(before, fresh(folder));

        const QByteArray over = QFile::encodeName(root + QStringLiteral("/over"));
        if (::mount("zandrit-test", over.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k")
            != 0) {
            QSKIP(qPrintable(QStringLiteral("cannot mount here: ") + qt_error_string(errno)));
        }
        const auto unmount = qScopeGuard([&] { ::umount2(over.constData(), MNT_DETACH); });
        finder.newPass();
        const QString mounted = describe(finder.find(folder));
        finder.endPass();
        QCOMPARE(mounted, fresh(folder));
        QVERIFY(mounted != before);

        QCOMPARE(::umount2(over.constData(), 0), 0);
        finder.newPass();
        QCOMPARE(describe(finder.find(folder)), before);
    }

    // A folder given with "~" or relative to the working folder follows HOME and the working
    // folder.
    void homeAndWorkingFolderFollowed()
    {
        const QString root = newRoot();
        makeFolder(root + QStringLiteral("/one/src"));
        makeFolder(root + QStringLiteral("/one/.git"));
        makeFolder(root + QStringLiteral("/two/src"));
        const QByteArray savedHome = qgetenv("HOME");
        const QString savedWorking = QDir::currentPath();
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", savedHome);
            QDir::setCurrent(savedWorking);
        });
        GitInfo::GitDirFinder finder(Keeping::Watched);
        for (const char *name : {"one", "two", "one"}) {
            const QString base = root + QLatin1Char('/') + QLatin1String(name);
            qputenv("HOME", QFile::encodeName(base));
            QVERIFY(QDir::setCurrent(base));
            finder.newPass();
            for (const QString &folder : {QStringLiteral("~/src"), QStringLiteral("src")}) {
                const GitInfo::GitDirFinder::Found found = finder.find(folder);
                QCOMPARE(describe(found), fresh(folder));
                QCOMPARE(found.path, base + QStringLiteral("/src"));
            }
        }
    }

    // Many folders side by side: the first pass looks at each, the second at none, and a
    // ".git" made in one of them changes that one's answer alone.
    void manyFoldersLookedAtOnce()
    {
        const QString root = newRoot();
        QStringList folders;
        for (int i = 0; i < 500; ++i) {
            folders.append(root + QStringLiteral("/f%1").arg(i));
            makeFolder(folders.last());
        }
        GitInfo::GitDirFinder finder(Keeping::Watched);
        finder.newPass();
        for (const QString &folder : std::as_const(folders))
            QVERIFY(!finder.find(folder).gitDir);
        // One watch per folder, and the few above them.
        QVERIFY(finder.watchCount() >= 500);
        QVERIFY(finder.watchCount() <= 500 + root.count(QLatin1Char('/')) + 1);

        makeFolder(folders.at(250) + QStringLiteral("/.git"));
        const qint64 looks = GitInfo::fileSystemLooks();
        finder.newPass();
        for (int i = 0; i < folders.size(); ++i) {
            const std::optional<QString> dir = finder.find(folders.at(i)).gitDir;
            QCOMPARE(dir.has_value(), i == 250);
        }
        QCOMPARE(GitInfo::fileSystemLooks() - looks, 1);
    }
};

QTEST_GUILESS_MAIN(TestGitDirFinderKept)
#include "tst_gitdirfinder_kept.moc"
