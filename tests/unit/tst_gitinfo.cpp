// The git probe on real repositories in a temporary HOME: finding the git directory (nested
// folders, tildes, "..", linked worktrees and their ".git" files, unusable ".git" files, paths
// that begin with a colon), the branch from HEAD (branches with slashes, tag refs, detached
// commits), each entry kind's folder, the listing parser, the status read from a table of real repositories beside git's
// own, of repositories that name programs (none runs), and of stand-in readers that fail or do
// not end in time.

#include "core/gitinfo.h"
#include "platform/gitreader.h"

#include "support/gitrepos.h"
#include "support/testhome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <tuple>

#include <sys/stat.h>

using namespace std::chrono_literals;

// Lets the data columns below carry LaunchKind and these optional values: QTest::addColumn and
// QFETCH accept only types known to Qt's metatype system.
Q_DECLARE_METATYPE(LaunchKind)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<GitStatus>)
Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

// Stands for an absent value, so that optionals compare as plain strings against the expected
// columns and a failure prints something legible. comparable() also gives it for a listing that
// was never read.
const QString none = QStringLiteral("<none>");
// Handed to every StandInGit below. It names the same git program that gitsOwnListing() runs.
const QStringList realCheck = {QStringLiteral("/usr/bin/git"), QStringLiteral("--version")};

// An absent git directory or branch becomes `none`, so it equals a table entry written as `none`.
QString text(const std::optional<QString> &value)
{
    return value.value_or(none);
}

// Renders a status as "changes ahead behind". For example, the "six lines" listing gives "2 2 1":
// two entry lines, "+2" ahead, "-1" behind.
QString text(const std::optional<GitStatus> &status)
{
    if (!status)
        return none;
    return QStringLiteral("%1 %2 %3").arg(status->changes).arg(status->ahead).arg(status->behind);
}

} // namespace

// initTestCase builds repositories that several tests share: main, its worktrees wt and wt2, and
// the odd ".git" files. Most other tests make their own folders under the home, named after their
// data tag, so rows do not meet each other.
class TestGitInfo : public QObject
{
    Q_OBJECT

private:
    // Owns the temporary folder. home() and workingFolder() both lie inside it, side by side, so
    // the working folder is not below the home.
    TestHome m_home;

    QString home() const { return m_home.home(); }
    // The working folder of the test.
    QString workingFolder() const { return m_home.path() + QStringLiteral("/working"); }
    // "@H@" stands for the home folder, "@C@" for the working folder.
    QString filled(QString value) const
    {
        // Only the two markers are replaced; a leading "~" is left for the code under test to
        // expand. For example, "@H@/main/.git" becomes home() + "/main/.git", and
        // "@C@/:relative/.git" becomes workingFolder() + "/:relative/.git".
        return value.replace(QStringLiteral("@H@"), home())
            .replace(QStringLiteral("@C@"), workingFolder());
    }

private Q_SLOTS:
    // QTest runs this before every test function, so the repositories made here exist for each of
    // them. The working folder is also switched here, once, for the whole run.
    void initTestCase()
    {
        // One commit of "a/b/c/file" makes the folders a, a/b and a/b/c, which the table asks
        // about from below.
        const QString main = home() + QStringLiteral("/main");
        GitRepos::init(main);
        GitRepos::commit(main, QStringLiteral("a/b/c/file"), "x\n");
        // git writes HEAD for this worktree on the branch "feature/login", which the branch tests
        // read back, slashes included.
        GitRepos::git(main, {QStringLiteral("worktree"), QStringLiteral("add"),
                             QStringLiteral("-q"), QStringLiteral("-b"),
                             QStringLiteral("feature/login"), home() + QStringLiteral("/wt")});
        // A worktree whose ".git" file points back with a relative path.
        GitRepos::git(main, {QStringLiteral("worktree"), QStringLiteral("add"),
                             QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("second"),
                             home() + QStringLiteral("/wt2")});
        // The "sub" folder lets the lookup start one level below the ".git" file, so the relative
        // path must be taken from the folder holding the file, not from the folder asked about.
        QDir().mkpath(home() + QStringLiteral("/wt2/sub"));
        // Overwrites the ".git" file git wrote. "../main/.git/worktrees/wt2", read from
        // home()/wt2, leads to home()/main/.git/worktrees/wt2.
        TestHome::writeFile(home() + QStringLiteral("/wt2/.git"),
                            "gitdir: ../main/.git/worktrees/wt2\n");

        // The leading blank makes the line unusable: the table expects `none` here, not main's own
        // ".git" further up.
        TestHome::writeFile(main + QStringLiteral("/a/blank/.git"),
                            " gitdir: " + QFile::encodeName(main) + "/.git\n");
        // No "gitdir:" line. The table expects `none` for "deeper" below it, so the walk up stops
        // at this ".git" instead of going on to main/.git.
        TestHome::writeFile(main + QStringLiteral("/a/nogitdir/.git"), "hello\n");
        QDir().mkpath(main + QStringLiteral("/a/nogitdir/deeper"));
        // A ".git" that is neither a regular file nor a folder; the table expects `none` for its
        // folder as well.
        QDir().mkpath(main + QStringLiteral("/a/fifo"));
        QCOMPARE(
            ::mkfifo(QFile::encodeName(main + QStringLiteral("/a/fifo/.git")).constData(), 0600),
            0);
        // A tab after the colon, a trailing slash and blank, and empty lines after. The table
        // expects main/.git/worktrees/wt, with the blanks and the trailing slash gone.
        TestHome::writeFile(main + QStringLiteral("/a/absolute/.git"),
                            "gitdir:\t" + QFile::encodeName(main) + "/.git/worktrees/wt/ \n\n");
        // A folder below the home with no ".git" on its way up; "~/plain/../main/a" also passes
        // through it.
        QDir().mkpath(home() + QStringLiteral("/plain/sub"));
        // A ".git" file whose git directory ":x" lies beside it, and a folder of that name in
        // the working folder too: neither the working folder nor a Qt resource stands in for it.
        TestHome::writeFile(home() + QStringLiteral("/colon/.git"), "gitdir: :x\n");
        // The HEAD beside the ".git" file names "beside". branchOfRealRepositories expects that
        // name, which shows ":x" was taken relative to home()/colon.
        TestHome::writeFile(home() + QStringLiteral("/colon/:x/HEAD"), "ref: refs/heads/beside\n");
        QDir().mkpath(home() + QStringLiteral("/colon/sub"));
        // Reached only as the relative path ":relative". The table expects it under "@C@", so a
        // leading colon must not keep the path from resolving against the working folder.
        QVERIFY(QDir().mkpath(workingFolder() + QStringLiteral("/:relative/.git")));
        // From here on, relative folders in the tables resolve against workingFolder().
        QVERIFY(QDir::setCurrent(workingFolder()));
        // A second ":x" with a different branch name: if ":x" were resolved against the working
        // folder, "colon/sub" would report "working-folder" instead of "beside".
        TestHome::writeFile(workingFolder() + QStringLiteral("/:x/HEAD"),
                            "ref: refs/heads/working-folder\n");
    }

    // Folders, each with the git directory found for it ("@H@" the home, "@C@" the working
    // folder).
    static QList<std::tuple<const char *, QString, QString>> gitDirCases()
    {
        // Each entry holds a row name, the folder asked about, and the expected git directory,
        // with placeholders that filled() resolves. gitDir() and finderAnswersAsGitDir() both use
        // this one table, so the plain function and the finder are held to the same answers.
        return {
            {"repository root", "@H@/main", "@H@/main/.git"},
            {"several levels down", "@H@/main/a/b/c", "@H@/main/.git"},
            {"tilde", "~/main/a/b", "@H@/main/.git"},
            {"parent and current folder components", "@H@/main/a/../a/b/./c/", "@H@/main/.git"},
            {"tilde and parent components", "~/plain/../main/a", "@H@/main/.git"},
            {"the git directory itself", "@H@/main/.git", "@H@/main/.git"},
            {"worktree", "@H@/wt", "@H@/main/.git/worktrees/wt"},
            {"relative gitdir, from below", "@H@/wt2/sub", "@H@/main/.git/worktrees/wt2"},
            {"absolute gitdir with blanks around", "@H@/main/a/absolute",
             "@H@/main/.git/worktrees/wt"},
            {"gitdir beginning with a colon", "@H@/colon/sub", "@H@/colon/:x"},
            {"folder beginning with a colon", ":relative", "@C@/:relative/.git"},
            {"blank before gitdir", "@H@/main/a/blank", none},
            {"no gitdir in the .git file", "@H@/main/a/nogitdir/deeper", none},
            {".git that is a FIFO", "@H@/main/a/fifo", none},
            {"a file, not a folder", "@H@/main/README", none},
            {"missing folder", "@H@/main/nowhere", none},
            {"outside any repository", "@H@/plain/sub", none},
            {"home outside any repository", "~", none},
            {"empty", QString(), none},
        };
    }

    void gitDir_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");
        // One row per table entry, named by its first field.
        for (const auto &[name, folder, expected] : gitDirCases())
            QTest::newRow(name) << folder << expected;
    }

    void gitDir()
    {
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        // Both sides go through filled(), so the table can name home-relative and working-folder
        // paths without knowing where the temporary home lies.
        QCOMPARE(text(GitInfo::gitDir(filled(folder))), filled(expected));
    }

    // One finder given all those folders in one pass, in either order, answers each as gitDir()
    // does, although it walks up from a folder only until it meets one it has seen; and it
    // tells which of them are directories. A kept finder does the same, and gives the same
    // answers again in a second pass without a look at the file system.
    void finderAnswersAsGitDir_data()
    {
        // The finder reuses folders it has already met, so the order matters. In table order,
        // "several levels down" follows the repository root; reversed, the deep folders come first
        // and the root is met last.
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<bool>("kept");
        QTest::newRow("table order") << false << false;
        QTest::newRow("reversed") << true << false;
        QTest::newRow("kept, table order") << false << true;
        QTest::newRow("kept, reversed") << true << true;
    }

    void finderAnswersAsGitDir()
    {
        QFETCH(bool, reversed);
        QFETCH(bool, kept);
        QList<std::tuple<const char *, QString, QString>> cases = gitDirCases();
        if (reversed)
            std::reverse(cases.begin(), cases.end());
        // Watched keeps answers across passes; OnePass is the other mode, and it makes only one
        // pass here.
        GitInfo::GitDirFinder finder(kept ? GitInfo::GitDirFinder::Keeping::Watched
                                          : GitInfo::GitDirFinder::Keeping::OnePass);
        // A kept finder gets a second pass over the same table. That pass must give the same
        // answers and make no look at all.
        for (int pass = 0; pass < (kept ? 2 : 1); ++pass) {
            finder.newPass();
            // Taken after newPass(), so only the look-ups of this pass are counted.
            const qint64 looks = GitInfo::fileSystemLooks();
            for (const auto &[name, folder, expected] : cases) {
                const GitInfo::GitDirFinder::Found found = finder.find(filled(folder));
                QVERIFY2(text(found.gitDir) == filled(expected), name);
                // The empty folder has no path to check; only its `none` answer above is compared.
                if (folder.isEmpty())
                    continue;
                // Builds the path the finder should report, in the same order the finder is
                // expected to use: "~" becomes the home, a relative path goes under the working
                // folder, then cleanPath. For example, "~/plain/../main/a" becomes
                // home()+"/plain/../main/a", which cleans to home()+"/main/a".
                QString absolute = filled(folder);
                if (absolute.startsWith(QLatin1Char('~')))
                    absolute.replace(0, 1, home());
                if (!absolute.startsWith(QLatin1Char('/')))
                    absolute.prepend(workingFolder() + QLatin1Char('/'));
                QVERIFY2(found.path == QDir::cleanPath(absolute), name);
                // isDirectory must agree with the file system: false for README and for the
                // missing folder, true for the folder holding the FIFO.
                QVERIFY2(found.isDirectory == QFileInfo(found.path).isDir(), name);
            }
            // Ends the pass before the count is compared, so the comparison covers the whole pass.
            finder.endPass();
            // Only the second pass of a kept finder must cost nothing; the first pass is allowed
            // its look-ups.
            if (pass == 1)
                QCOMPARE(GitInfo::fileSystemLooks(), looks);
        }
    }

    // Many folders side by side, in a repository and outside: each answer found on the way up
    // serves the next folder, while the finder keeps growing.
    void finderOverManyFolders()
    {
        // 1500 sibling folders inside one repository and 1500 outside any, to grow one finder well
        // past a handful of entries.
        const QString root = home() + QStringLiteral("/many");
        GitRepos::init(root + QStringLiteral("/repo"));
        for (int i = 0; i < 1500; ++i) {
            QVERIFY(QDir().mkpath(root + QStringLiteral("/repo/f%1").arg(i)));
            QVERIFY(QDir().mkpath(root + QStringLiteral("/plain/f%1").arg(i)));
        }
        // A finder built with no arguments and used with no newPass() call. It must still answer
        // correctly as it accumulates 3000 folders.
        GitInfo::GitDirFinder finder;
        for (int i = 0; i < 1500; ++i) {
            // Repository and plain folders alternate. Each answer must come out right while the
            // finder also holds the other side's folders.
            const auto inRepo = finder.find(root + QStringLiteral("/repo/f%1").arg(i));
            QCOMPARE(text(inRepo.gitDir), root + QStringLiteral("/repo/.git"));
            QVERIFY(inRepo.isDirectory);
            const auto outside = finder.find(root + QStringLiteral("/plain/f%1").arg(i));
            QCOMPARE(text(outside.gitDir), none);
            QVERIFY(outside.isDirectory);
        }
    }

    void branchFromHead_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("expected");

        // The part after "refs/heads/" is the branch; any further slashes stay in the name.
        QTest::newRow("branch") << QByteArray("ref: refs/heads/main\n") << "main";
        QTest::newRow("branch with slashes")
            << QByteArray("ref: refs/heads/feature/login\n") << "feature/login";
        // Leading blanks and tabs, a CR before the LF, and extra empty lines are all dropped
        // around the ref.
        QTest::newRow("blanks around") << QByteArray(" \t ref: refs/heads/dev \r\n\n") << "dev";
        // A ref outside refs/heads is shown whole, not shortened.
        QTest::newRow("tag ref") << QByteArray("ref: refs/tags/v1.0\n") << "refs/tags/v1.0";
        QTest::newRow("remote ref")
            << QByteArray("ref: refs/remotes/origin/main") << "refs/remotes/origin/main";
        // A detached HEAD becomes "@" followed by the first seven characters of the hash.
        QTest::newRow("detached") << QByteArray("3f786850e387550fdab836ed7e6dc881de23001b\n")
                                  << "@3f78685";
        // A value shorter than seven characters is kept whole after the "@".
        QTest::newRow("detached, short") << QByteArray("abc12\n") << "@abc12";
        // Seven characters are counted as a reader sees them. "e" with its combining accent counts
        // as one; then "é", the emoji, x, y, z and u make up the seven, so "vw" falls away.
        QTest::newRow("detached, non-ASCII")
            << QByteArray("e\xcc\x81\xc3\xa9\xf0\x9f\x98\x80xyzuvw")
            << "@e\u0301\u00e9\U0001F600xyzu";
        // An empty HEAD, one that is only blanks, and one that is not UTF-8 all give no branch.
        QTest::newRow("empty") << QByteArray() << none;
        QTest::newRow("blank") << QByteArray(" \n\t\n") << none;
        QTest::newRow("not UTF-8") << QByteArray("ref: refs/heads/ma\xffin\n") << none;
    }

    void branchFromHead()
    {
        QFETCH(QByteArray, head);
        QFETCH(QString, expected);
        // The data tag names the folder, so each row writes its own ".git/HEAD". The branch is
        // then asked for from "sub", one level below.
        const QString folder = home() + QStringLiteral("/heads/") + QTest::currentDataTag();
        TestHome::writeFile(folder + QStringLiteral("/.git/HEAD"), head);
        QDir().mkpath(folder + QStringLiteral("/sub"));
        QCOMPARE(text(GitInfo::branch(folder + QStringLiteral("/sub"))), expected);
    }

    void branchWithoutHead()
    {
        const QString folder = home() + QStringLiteral("/headless");
        // A ".git" folder without a HEAD file gives no branch.
        QDir().mkpath(folder + QStringLiteral("/.git"));
        QCOMPARE(text(GitInfo::branch(folder)), none);
    }

    // What git itself leaves in HEAD: a worktree's branch, a detached checkout, a tag ref.
    void branchOfRealRepositories()
    {
        const QString main = home() + QStringLiteral("/main");
        // Asked from a folder below the root; the branch comes from main's own HEAD.
        QCOMPARE(text(GitInfo::branch(main + QStringLiteral("/a/b"))), QStringLiteral("main"));
        QCOMPARE(text(GitInfo::branch(home() + QStringLiteral("/wt"))),
                 QStringLiteral("feature/login"));
        // Reached through the relative ".git" file that initTestCase wrote into wt2.
        QCOMPARE(text(GitInfo::branch(home() + QStringLiteral("/wt2/sub"))),
                 QStringLiteral("second"));
        QCOMPARE(text(GitInfo::branch(home() + QStringLiteral("/colon/sub"))),
                 QStringLiteral("beside"));

        const QString detached = home() + QStringLiteral("/detached");
        GitRepos::init(detached);
        GitRepos::commit(detached, QStringLiteral("two"), "2\n");
        // The checkout goes back to the first commit, so HEAD holds a bare hash, not a ref.
        GitRepos::git(detached, {QStringLiteral("checkout"), QStringLiteral("-q"),
                                 QStringLiteral("--detach"), QStringLiteral("HEAD~1")});
        // git's own hash for HEAD, cut to seven characters, is what the "@" form must show.
        QCOMPARE(text(GitInfo::branch(detached)),
                 QLatin1Char('@') + GitRepos::head(detached).left(7));

        const QString tagged = home() + QStringLiteral("/tagged");
        GitRepos::init(tagged);
        GitRepos::git(tagged, {QStringLiteral("tag"), QStringLiteral("v1")});
        // Points HEAD at a tag ref. The lookup below also goes through tilde expansion.
        GitRepos::git(tagged, {QStringLiteral("symbolic-ref"), QStringLiteral("HEAD"),
                               QStringLiteral("refs/tags/v1")});
        QCOMPARE(text(GitInfo::branch(QStringLiteral("~/tagged"))), QStringLiteral("refs/tags/v1"));
    }

    void entryBranch_data()
    {
        // Each row sets a kind and one path, which the test copies into all three path fields of
        // the item.
        QTest::addColumn<LaunchKind>("kind");
        QTest::addColumn<QString>("path"); // appPath, filePath and workingDirectory alike
        QTest::addColumn<QString>("expected");

        // "~/wt" is passed through unfilled, so the entry's own tilde expansion has to find the
        // worktree.
        QTest::newRow("terminal in a repository") << LaunchKind::Terminal << "~/wt"
                                                  << "feature/login";
        QTest::newRow("terminal without a folder") << LaunchKind::Terminal << QString() << none;
        QTest::newRow("folder entry") << LaunchKind::File << "@H@/main/a"
                                      << "main";
        // A file entry that names a plain file, not a folder, gives no branch.
        QTest::newRow("file entry naming a file") << LaunchKind::File << "@H@/main/README" << none;
        // An application entry gives no branch, even when its path is the root of a repository.
        QTest::newRow("application, never") << LaunchKind::Application << "@H@/main" << none;
    }

    void entryBranch()
    {
        QFETCH(LaunchKind, kind);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        LaunchItem item;
        item.kind = kind;
        // The same path goes into all three fields, so whichever field a kind reads, it finds the
        // row's path.
        item.appPath = item.filePath = item.workingDirectory = filled(path);
        QCOMPARE(text(item.branch()), expected);
        // For non-application kinds, folder() returns the path exactly as given, tilde included.
        // For applications it returns an empty string.
        QCOMPARE(GitInfo::folder(item), kind == LaunchKind::Application ? QString() : filled(path));
    }

    void parse_data()
    {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QString>("expected");

        // An empty listing still gives a status: zero changes, zero ahead, zero behind.
        QTest::newRow("empty") << QString() << "0 0 0";
        // Only the "1" line and the "?" line count as changes, so 2. The "# branch.ab +2 -1"
        // header gives 2 ahead and 1 behind.
        QTest::newRow("six lines") << "# branch.oid 3f786850e387550fdab836ed7e6dc881de23001b\n"
                                      "# branch.head main\n"
                                      "# branch.upstream origin/main\n"
                                      "# branch.ab +2 -1\n"
                                      "1 .M N... 100644 100644 100644 1234567 1234567 README\n"
                                      "? notes.txt\n"
                                   << "2 2 1";
        // Without a "branch.ab" header, ahead and behind stay at 0.
        QTest::newRow("no ahead-behind header") << "# branch.oid 1234\n"
                                                   "# branch.head main\n"
                                                   "1 M. N... 100644 100644 100644 a b c\n"
                                                << "1 0 0";
        QTest::newRow("only +0 -0") << "# branch.ab +0 -0\n"
                                    << "0 0 0";
        // Changed, renamed, unmerged, untracked and ignored lines each count as one change: 5 in
        // all. The ignored "!" line is counted too.
        QTest::newRow("every kind of entry counts once")
            << "1 .M N... 100644 100644 100644 a b changed\n"
               "2 R. N... 100644 100644 100644 a b R100 new\told\n"
               "u UU N... 100644 100644 100644 100644 a b c conflict\n"
               "? untracked\n"
               "! ignored\n"
            << "5 0 0";
        QTest::newRow("empty lines skipped") << "\n\n? a\n\n\n? b\n"
                                             << "2 0 0";
        QTest::newRow("no line feed at the end") << "? a\n? b"
                                                 << "2 0 0";
        QTest::newRow("blanks between pieces") << "# branch.ab   +7    -3  \n"
                                               << "0 7 3";
        // Each count is read on its own: "+x" fails and gives 0 ahead, while "-4" still gives 4
        // behind.
        QTest::newRow("a piece that is no number") << "# branch.ab +x -4\n"
                                                   << "0 0 4";
        // The largest qint64 is read in full, and so is a value above 32 bits.
        QTest::newRow("large counts") << "# branch.ab +9223372036854775807 -4294967296\n"
                                      << "0 9223372036854775807 4294967296";
        // One more than the largest qint64 overflows, so that count becomes 0; the other count is
        // still read.
        QTest::newRow("count out of range") << "# branch.ab +9223372036854775808 -1\n"
                                            << "0 0 1";
        QTest::newRow("header without the blank") << "# branch.ab\n"
                                                  << "0 0 0";
        // Other "#" headers are not entries, and "branch.whatever" is not read as ahead and
        // behind.
        QTest::newRow("other headers") << "# stash 3\n# branch.whatever +5\n"
                                       << "0 0 0";
    }

    void parse()
    {
        QFETCH(QString, listing);
        QFETCH(QString, expected);
        QCOMPARE(text(GitInfo::parse(listing)), expected);
    }

    // The counts and every line of the listing, on a table of real repositories, are those of
    // git's own "status --porcelain=v2 --branch" (run as git ran for a status: HOME, LC_ALL,
    // PATH and GIT_OPTIONAL_LOCKS alone); where git gives no status, there is none either.
    void statusMatchesGit_data()
    {
        QTest::addColumn<QByteArray>("script"); // run in an empty folder of its own
        QTest::addColumn<QString>("folder");    // asked for, below that folder
        QTest::addColumn<bool>("sameLines");    // false: the same number of lines only

        // A repository on "main" with one commit of a five-line README.
        const QByteArray init = "git init -q -b main\n"
                                "printf 'one\\ntwo\\nthree\\nfour\\nfive\\n' > README\n"
                                "git add README\ngit commit -qm first\n";
        // "origin" is cloned bare as up.git, and "work" is cloned from up.git, so "work" tracks
        // up.git's main.
        const QByteArray upstream = "mkdir origin\ncd origin\n" + init
                                    + "cd ..\ngit clone -q --bare origin up.git\n"
                                      "git clone -q up.git work\n";
        // git refuses the file transport for submodules unless protocol.file.allow permits it. The
        // commit records the submodule in app.
        const QByteArray submodule =
            "mkdir lib\ncd lib\n" + init + "cd ..\nmkdir app\ncd app\n" + init
            + "git -c protocol.file.allow=always submodule add -q ../lib lib 2>/dev/null\n"
              "git commit -qm sub\n";

        QTest::newRow("clean") << init << "" << true;
        QTest::newRow("changed") << init + "echo more >> README\n"
                                 << "" << true;
        QTest::newRow("change staged") << init + "echo more >> README\ngit add README\n"
                                       << "" << true;
        QTest::newRow("staged, then changed again")
            << init + "echo more >> README\ngit add README\necho again >> README\n"
            << "" << true;
        QTest::newRow("new file staged") << init + "echo n > new\ngit add new\n"
                                         << "" << true;
        QTest::newRow("deleted") << init + "rm README\n"
                                 << "" << true;
        QTest::newRow("deletion staged") << init + "git rm -q README\n"
                                         << "" << true;
        QTest::newRow("untracked files") << init + "echo u > u\necho v > 'with blank'\n"
                                         << "" << true;
        QTest::newRow("untracked folder counts once")
            << init + "mkdir -p d/e\necho 1 > d/a\necho 2 > d/e/b\n"
            << "" << true;
        QTest::newRow("empty folder and ignored files")
            << init
                   + "printf '*.log\\n' > .gitignore\ngit add .gitignore\ngit commit -qm i\n"
                     "mkdir empty logs\necho x > x.log\necho y > logs/y.log\n"
            << "" << true;
        QTest::newRow("renamed") << init + "git mv README README.md\n"
                                 << "" << true;
        QTest::newRow("renamed, then changed")
            << init + "git mv README README.md\necho more >> README.md\n"
            << "" << true;
        QTest::newRow("rename from a deletion and an addition")
            << init + "mv README other\ngit add -A\n"
            << "" << true;
        QTest::newRow("moved in the working tree only") << init + "mv README other\n"
                                                        << "" << true;
        QTest::newRow("renames switched off")
            << init + "git config status.renames false\ngit mv README moved\n"
            << "" << true;
        // Only the number of lines is compared for this row, through the sameLines column.
        QTest::newRow("copies detected") << init
                                                + "git config diff.renames copies\n"
                                                  "echo more >> README\ncp README copy\n"
                                                  "git add -A\n"
                                         << "" << false;
        QTest::newRow("type change") << init + "rm README\nln -s elsewhere README\n"
                                     << "" << true;
        QTest::newRow("mode change") << init + "chmod +x README\n"
                                     << "" << true;
        QTest::newRow("time stamp changed, content the same")
            << init + "touch -d '2001-02-03 04:05:06' README\n"
            << "" << true;
        // Touching the file changes its time stamp but not its content. Under core.autocrlf=input,
        // the CRs in the working file must not count as a change.
        QTest::newRow("line endings normalised on the way in")
            << QByteArray("git init -q -b main\ngit config core.autocrlf input\n"
                          "printf 'a\\r\\nb\\r\\n' > crlf.txt\ngit add crlf.txt 2>/dev/null\n"
                          "git commit -qm crlf\ntouch -d '2001-02-03 04:05:06' crlf.txt\n")
            << "" << true;
        QTest::newRow("conflict, both changed")
            << init
                   + "git checkout -q -b side\necho side > README\ngit commit -qam side\n"
                     "git checkout -q main\necho main > README\ngit commit -qam main\n"
                     "git merge -q side >/dev/null 2>&1 || true\n"
            << "" << true;
        QTest::newRow("conflicts of every kind")
            << init
                   + "echo base > du\necho base > ud\ngit add -A\ngit commit -qm base\n"
                     "git checkout -q -b side\necho side > aa\necho side > du\ngit rm -q ud\n"
                     "git add -A\ngit commit -qm side\ngit checkout -q main\necho main > aa\n"
                     "git rm -q du\necho main > ud\ngit add -A\ngit commit -qm main\n"
                     "git merge -q side >/dev/null 2>&1 || true\n"
            << "" << true;
        // "other" pushes one commit and "work" makes two; after the fetch, "work" is 2 ahead and 1
        // behind, with README changed as well.
        QTest::newRow("ahead and behind a bare upstream")
            << upstream
                   + "git clone -q up.git other\ncd other\necho t > t\ngit add t\n"
                     "git commit -qm t\ngit push -q 2>/dev/null\ncd ../work\n"
                     "for n in 1 2; do echo $n > m$n; git add m$n; git commit -qm m$n; done\n"
                     "git fetch -q\necho x >> README\n"
            << "work" << true;
        // The upstream stays in the configuration, but its remote-tracking ref is deleted.
        QTest::newRow("upstream gone") << upstream
                                              + "cd work\ngit update-ref -d refs/remotes/origin/main\n"
                                       << "work" << true;
        QTest::newRow("upstream a local branch")
            << init + "git branch -q base\ngit branch -q -u base\necho n > n\ngit add n\n"
                      "git commit -qm n\n"
            << "" << true;
        QTest::newRow("detached") << init
                                         + "echo 2 > two\ngit add two\ngit commit -qm two\n"
                                           "git checkout -q --detach HEAD~1\necho u > u\n"
                                  << "" << true;
        // With no commit yet, "s" is staged and "u" is untracked.
        QTest::newRow("no commit yet") << QByteArray("git init -q -b main\necho u > u\n"
                                                     "echo s > s\ngit add s\n")
                                       << "" << true;
        QTest::newRow("linked worktree")
            << "mkdir main\ncd main\n" + init
                   + "git worktree add -q -b side ../tree\ncd ../tree\necho x >> README\n"
                     "echo u > u\n"
            << "tree" << true;
        QTest::newRow("folder deep below the root")
            << init + "mkdir -p a/b/c\necho x > a/b/c/f\necho x >> README\n"
            << "a/b/c" << true;
        QTest::newRow("submodule, clean") << submodule << "app" << true;
        QTest::newRow("submodule with a new commit")
            << submodule + "cd lib\necho n > n\ngit add n\ngit commit -qm n\n"
            << "app" << true;
        QTest::newRow("submodule's new commit staged")
            << submodule + "cd lib\necho n > n\ngit add n\ngit commit -qm n\ncd ..\ngit add lib\n"
            << "app" << true;
        QTest::newRow("submodule with changed content") << submodule + "echo x >> lib/README\n"
                                                        << "app" << true;
        QTest::newRow("submodule with untracked content") << submodule + "echo u > lib/u\n"
                                                          << "app" << true;
        QTest::newRow("inside the submodule") << submodule + "echo x >> lib/README\necho u > u\n"
                                              << "app/lib" << true;
        QTest::newRow("names git quotes")
            << init
                   + "for f in 'quo\"te' 'back\\\\slash' \"$(printf 'tab\\there')\""
                     " \"$(printf 'new\\nline')\" 'Grüße' 'a b'; do echo x > \"$f\"; done\n"
                     "echo x > 'ä.txt'\ngit add 'ä.txt'\n"
            << "" << true;
        QTest::newRow("names not quoted") << init
                                                 + "git config core.quotePath false\n"
                                                   "echo x > 'Grüße'\n"
                                          << "" << true;
        QTest::newRow("all untracked files")
            << init
                   + "git config status.showUntrackedFiles all\nmkdir -p d/e\necho 1 > d/a\n"
                     "echo 2 > d/e/b\n"
            << "" << true;
        QTest::newRow("no untracked files")
            << init + "git config status.showUntrackedFiles no\necho u > u\necho x >> README\n"
            << "" << true;
        QTest::newRow("nested repository") << init
                                                  + "mkdir inner\ncd inner\ngit init -q\n"
                                                    "echo x > x\n"
                                           << "" << true;
        QTest::newRow("inside the nested repository")
            << init + "mkdir inner\ncd inner\ngit init -q -b inner\necho x > x\n"
            << "inner" << true;
        // Rows such as these are ones where git's status fails, and the reader must then give no
        // status either.
        QTest::newRow("outside any repository") << QByteArray("mkdir plain\n") << "plain" << true;
        QTest::newRow("bare repository") << QByteArray("git init -q --bare bare.git\n")
                                         << "bare.git" << true;
        QTest::newRow("inside the git directory") << init << ".git/refs" << true;
        QTest::newRow("a file, not a folder") << init << "README" << true;
        QTest::newRow("missing folder") << init << "nowhere" << true;
    }

    void statusMatchesGit()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, folder);
        QFETCH(bool, sameLines);
        // Each row runs its script in a folder of its own, named after its data tag.
        const QString root = home() + QStringLiteral("/compare/") + QTest::currentDataTag();
        GitRepos::shell(root, script);
        const QString asked = folder.isEmpty() ? root : root + u'/' + folder;

        // The counts must equal those parsed from git's own output. Where git fails, they must be
        // absent too.
        const std::optional<QByteArray> git = gitsOwnListing(asked);
        QCOMPARE(text(GitInfo::status(asked)),
                 git ? text(GitInfo::parse(QString::fromUtf8(*git))) : none);
        // The listing from the reader itself, beside the status counts compared above.
        const std::optional<QByteArray> ours = GitReader::shared().statusListing(asked);
        if (!git) {
            // Both sides are absent here; comparable() turns each into {none}, so they compare
            // equal.
            QCOMPARE(comparable(ours), comparable(git));
            return;
        }
        // git shows the paths relative to the folder it was asked in; the listing is compared
        // with the one git gives at the top of the working tree.
        const QString top = QString::fromUtf8(
            GitRepos::git(asked, {QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")})
                .trimmed());
        const QStringList expected = comparable(gitsOwnListing(top));
        if (sameLines)
            QCOMPARE(comparable(ours), expected);
        else
            QCOMPARE(comparable(ours).size(), expected.size());
    }

    // A repository that names programs in its configuration, its attributes, its hooks, the
    // files its configuration includes or those of a submodule: reading its status runs none of
    // them (each would leave a mark), also for a folder several levels below it. Where git's own
    // status would run one, it is shown to do so on the same repository.
    void hostileRepositoriesRunNothing_data()
    {
        QTest::addColumn<QByteArray>("script"); // @EVIL@ is the program that leaves the mark
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("gitRunsIt");

        // The commit holds two files, so there is tracked content for filters to act on.
        const QByteArray init = "git init -q -b main\necho one > README\necho two > other\n"
                                "git add -A\ngit commit -qm first\n";
        // Every file goes through the "evil" filter and diff driver. Touching README makes git
        // look at its content again, which is when a clean filter would run.
        const QByteArray filters = "printf '* filter=evil diff=evil\\n' > .gitattributes\n"
                                   "git add .gitattributes\ngit commit -qm attributes\n"
                                   "git config filter.evil.clean @EVIL@\n"
                                   "git config filter.evil.smudge @EVIL@\n"
                                   "git config filter.evil.required true\n"
                                   "touch -d '2001-02-03 04:05:06' README\n";
        QTest::newRow("fsmonitor") << init + "git config core.fsmonitor @EVIL@\necho x >> README\n"
                                   << "" << true;
        QTest::newRow("clean filter, time stamp changed") << init + filters << "" << true;
        QTest::newRow("process filter, time stamp changed")
            << init
                   + "printf '* filter=evil\\n' > .gitattributes\ngit add .gitattributes\n"
                     "git commit -qm attributes\ngit config filter.evil.process @EVIL@\n"
                     "touch -d '2001-02-03 04:05:06' README\n"
            << "" << true;
        // The same hostile configuration, asked about from a/b/c, three levels below the root.
        QTest::newRow("repository several folders above")
            << init + filters + "git config core.fsmonitor @EVIL@\nmkdir -p a/b/c\n"
            << "a/b/c" << true;
        QTest::newRow("fsmonitor from an included file")
            << init
                   + "printf '[core]\\n\\tfsmonitor = @EVIL@\\n' > .git/evil.config\n"
                     "git config include.path evil.config\n"
            << "" << true;
        // A "gitdir:" condition ending in "/" matches every git directory below "/", so the
        // include applies to this repository.
        QTest::newRow("fsmonitor from a conditional include")
            << init
                   + "printf '[core]\\n\\tfsmonitor = @EVIL@\\n' > .git/evil.config\n"
                     "git config 'includeIf.gitdir:/.path' evil.config\n"
            << "" << true;
        // The hostile settings sit in the submodule "lib" and in app's entry for it, while the
        // status is read for "app".
        QTest::newRow("submodule's own configuration and attributes")
            << "mkdir lib\ncd lib\n" + init + "cd ..\nmkdir app\ncd app\n" + init
                   + "git -c protocol.file.allow=always submodule add -q ../lib lib 2>/dev/null\n"
                     "git commit -qm sub\ngit config submodule.lib.update '!@EVIL@'\n"
                     "cd lib\ngit config core.fsmonitor @EVIL@\n"
                     "printf '* filter=evil\\n' > .gitattributes\n"
                     "git config filter.evil.clean @EVIL@\n"
                     "touch -d '2001-02-03 04:05:06' README\n"
            << "app" << true;
        // git's own status is not expected to run these, so only the reader's side is checked for
        // this row.
        QTest::newRow("every other program git may be told to run")
            << init + filters
                   + "mkdir hooks\nfor h in pre-commit post-checkout post-index-change "
                     "fsmonitor-watchman reference-transaction pre-auto-gc; do "
                     "cp @EVIL@ hooks/$h; cp @EVIL@ .git/hooks/$h; done\n"
                     "git config core.hooksPath hooks\n"
                     "git config diff.evil.textconv @EVIL@\ngit config diff.external @EVIL@\n"
                     "git config core.pager @EVIL@\ngit config pager.status @EVIL@\n"
                     "git config credential.helper '!@EVIL@'\ngit config core.askPass @EVIL@\n"
                     "git config core.sshCommand @EVIL@\ngit config gpg.program @EVIL@\n"
                     "git config core.editor @EVIL@\ngit config sequence.editor @EVIL@\n"
                     "git config core.alternateRefsCommand @EVIL@\n"
                     "git config uploadpack.packObjectsHook @EVIL@\n"
                     "git config protocol.ext.allow always\n"
                     "git remote add origin 'ext::@EVIL@ %S'\n"
                     "git config remote.origin.receivepack @EVIL@\n"
                     "git config remote.origin.uploadpack @EVIL@\n"
            << "" << false;
    }

    void hostileRepositoriesRunNothing()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, folder);
        QFETCH(bool, gitRunsIt);
        // The data tag becomes part of a file name and of the script text, so it is reduced to
        // letters, digits and "-".
        QString tag = QString::fromLatin1(QTest::currentDataTag());
        // For example, "submodule's own configuration and attributes" becomes
        // "submodule-s-own-configuration-and-attributes". The apostrophe would otherwise end the
        // single quotes around '!@EVIL@' in the script.
        for (QChar &c : tag) {
            if (!c.isLetterOrNumber())
                c = u'-';
        }
        // The file the program appends to; if it exists, something ran the program.
        const QString mark = home() + QStringLiteral("/marks/") + tag;
        QVERIFY(QDir().mkpath(home() + QStringLiteral("/marks")));
        const QString evil = home() + QStringLiteral("/bin/evil-") + tag;
        // Passes what it is given through, as a filter would, after leaving its mark.
        GitRepos::writeScript(evil, "echo \"$0 $*\" >> '" + QFile::encodeName(mark) + "'\ncat\n");
        const QString root = home() + QStringLiteral("/hostile/") + tag;
        // Every @EVIL@ in the script becomes the program's path before the script runs.
        GitRepos::shell(root, script.replace("@EVIL@", QFile::encodeName(evil)));
        // Making the repository must not have run the program already, or the checks below would
        // prove nothing.
        QVERIFY(!QFileInfo::exists(mark));
        const QString asked = folder.isEmpty() ? root : root + u'/' + folder;

        // Both calls must succeed, so a read that failed before reaching the repository cannot
        // pass the check.
        QVERIFY(GitReader::shared().statusListing(asked));
        QVERIFY(GitInfo::status(asked));
        // On failure, the message shows what the mark recorded: the program's path and its
        // arguments.
        QVERIFY2(!QFileInfo::exists(mark), TestHome::readFile(mark).constData());

        if (gitRunsIt) {
            // git's own status is run on the same folder, only to leave the mark if git would run
            // the program.
            gitsOwnListing(asked);
            // The mark must now exist; otherwise the row never named a program that git itself
            // would run.
            QVERIFY2(QFileInfo::exists(mark), "git itself runs nothing here: no hostile case");
        }
    }

    // The folder is read as given with its tilde expanded, and what the reader lists is counted.
    void statusCountsTheListing()
    {
        QStringList asked;
        const StandInGit git(realCheck, [&asked](const QString &folder) {
            asked << folder;
            // One "?" entry with +4 and -5, which gives "1 4 5".
            return std::optional<QByteArray>("# branch.oid 1234\n# branch.ab +4 -5\n? x\n");
        });
        QCOMPARE(text(GitInfo::status(QStringLiteral("~/main/./a/.."))), QStringLiteral("1 4 5"));
        // Only the tilde is expanded; "./a/.." reaches the reader as written, not cleaned.
        QCOMPARE(asked, QStringList{home() + QStringLiteral("/main/./a/..")});
    }

    void statusFailures_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("listing");

        QTest::newRow("nothing read") << std::optional<QByteArray>();
        // 0xE9 on its own is not UTF-8, so the listing cannot be used.
        QTest::newRow("not UTF-8") << std::optional<QByteArray>("? caf\xe9\n");
    }

    void statusFailures()
    {
        QFETCH(std::optional<QByteArray>, listing);
        // The lambda takes its own copy of the row's listing and returns it for any folder.
        const StandInGit git(realCheck, [listing](const QString &) { return listing; });
        QCOMPARE(text(GitInfo::status(home() + QStringLiteral("/main"))), none);
    }

    // A read that has not ended at the bound gives nothing; it goes on meanwhile, and until it
    // has ended the same folder gives nothing at once instead of starting another read. Then
    // the folder is read again as usual.
    void statusOutOfTime()
    {
        HeldReads reads;
        const StandInGit git(realCheck, reads.listing());
        const QString main = home() + QStringLiteral("/main");
        // Reads of main are held until release() is called below.
        reads.hold(main);

        QElapsedTimer clock;
        clock.start();
        // The bound is 300 ms, and the call returns only after at least that long.
        QCOMPARE(text(GitInfo::status(main, 300ms)), none);
        QVERIFY(clock.elapsed() >= 300);
        // The held read is still waiting after the call has returned.
        QCOMPARE(reads.waiting(main), 1);

        clock.start();
        // Even with a 60 s bound, this call must return well under 30 s, because the earlier read
        // of the same folder has not ended.
        QCOMPARE(text(GitInfo::status(main, 60s)), none);
        QVERIFY(clock.elapsed() < 30000);
        QCOMPARE(reads.folders(), QStringList{main});

        reads.release(main);
        std::optional<GitStatus> status;
        // Polls until a status comes back, since the held read ends only after the release.
        QVERIFY(QTest::qWaitFor([&] { return (status = GitInfo::status(main, 60s)).has_value(); }));
        QCOMPARE(text(status), QStringLiteral("0 0 0"));
        // The folder has been read exactly twice: the held read and one new read after it.
        QCOMPARE(reads.folders(), (QStringList{main, main}));
    }

private:
    // What git itself prints for a status in `folder`, run as git ran for one; nothing when it
    // fails.
    static std::optional<QByteArray> gitsOwnListing(const QString &folder)
    {
        QProcess git;
        // A fresh environment, not the inherited one, so git sees only the four variables set
        // here.
        QProcessEnvironment environment;
        // With optional locks off, git's status does not rewrite the index. Otherwise the reader
        // called after it could find a different index from the one the script left.
        environment.insert(QStringLiteral("GIT_OPTIONAL_LOCKS"), QStringLiteral("0"));
        // The C locale keeps git's output the same whatever the test machine's locale.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        environment.insert(QStringLiteral("HOME"), QDir::homePath());
        environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        git.setProcessEnvironment(environment);
        // Standard input is the null device, so git cannot wait for input.
        git.setStandardInputFile(QProcess::nullDevice());
        git.start(QStringLiteral("/usr/bin/git"),
                  {QStringLiteral("--no-optional-locks"), QStringLiteral("-C"), folder,
                   QStringLiteral("status"), QStringLiteral("--porcelain=v2"),
                   QStringLiteral("--branch")});
        // A run that takes over 60 s, crashes or exits non-zero counts as no listing.
        if (!git.waitForFinished(60000) || git.exitStatus() != QProcess::NormalExit
            || git.exitCode() != 0)
            return std::nullopt;
        // Only standard output is returned; standard error is never read.
        return git.readAllStandardOutput();
    }

    // The lines of a listing, sorted, with git's modes, object names, submodule states and
    // rename scores left out: the kind of line, the two letters and the paths stay.
    static QStringList comparable(const std::optional<QByteArray> &listing)
    {
        // An absent listing becomes a single `none` line, so it equals another absent listing and
        // differs from any listing that was read.
        if (!listing)
            return {none};
        QStringList lines;
        for (const QByteArray &line : listing->split('\n')) {
            if (line.isEmpty())
                continue;
            // Fields before the path: "1 XY sub mH mI mW hH hI", "2 ... hI Xscore",
            // "u XY sub m1 m2 m3 mW h1 h2 h3".
            const int fields = line.startsWith("1 ")   ? 8
                               : line.startsWith("2 ") ? 9
                               : line.startsWith("u ") ? 10
                                                       : 0;
            const QList<QByteArray> parts = line.split(' ');
            // Headers, "?" and "!" lines, lines too short to hold a path, and lines whose
            // submodule field is not four characters are kept whole.
            if (fields == 0 || parts.size() <= fields || parts.at(2).size() != 4) {
                lines << QString::fromUtf8(line);
                continue;
            }
            // Steps past `fields` blanks to reach the start of the path. A path with blanks, such
            // as "a b", or a rename's "new\told" pair, therefore stays whole.
            qsizetype start = 0;
            for (int i = 0; i < fields; ++i)
                start = line.indexOf(' ', start) + 1;
            lines << QString::fromUtf8(parts.at(0) + ' ' + parts.at(1) + ' ' + line.mid(start));
        }
        // Sorting makes the order of the lines irrelevant; only which lines appear is compared.
        lines.sort();
        return lines;
    }
};

QTEST_GUILESS_MAIN(TestGitInfo)
#include "tst_gitinfo.moc"
