// The git probe on real repositories in a temporary HOME: finding the git directory (nested
// folders, tildes, "..", linked worktrees and their ".git" files, unusable ".git" files), the
// branch from HEAD (branches with slashes, tag refs, detached commits), each entry kind's
// folder, the listing parser, and status runs of the real git and of stand-ins that check the
// arguments and environment, fail, print broken text or never end.

#include "core/gitinfo.h"

#include "support/gitrepos.h"
#include "support/testhome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(LaunchKind)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<GitStatus>)

namespace {

const QString none = QStringLiteral("<none>");
const QStringList realCheck = {QStringLiteral("/usr/bin/git"), QStringLiteral("--version")};

QString text(const std::optional<QString> &value)
{
    return value.value_or(none);
}

QString text(const std::optional<GitStatus> &status)
{
    if (!status)
        return none;
    return QStringLiteral("%1 %2 %3").arg(status->changes).arg(status->ahead).arg(status->behind);
}

} // namespace

class TestGitInfo : public QObject
{
    Q_OBJECT

private:
    TestHome m_home;

    QString home() const { return m_home.home(); }
    // "@H@" stands for the home folder.
    QString filled(QString value) const { return value.replace(QStringLiteral("@H@"), home()); }

private Q_SLOTS:
    void initTestCase()
    {
        const QString main = home() + QStringLiteral("/main");
        GitRepos::init(main);
        GitRepos::commit(main, QStringLiteral("a/b/c/file"), "x\n");
        GitRepos::git(main, {QStringLiteral("worktree"), QStringLiteral("add"),
                             QStringLiteral("-q"), QStringLiteral("-b"),
                             QStringLiteral("feature/login"), home() + QStringLiteral("/wt")});
        // A worktree whose ".git" file points back with a relative path.
        GitRepos::git(main, {QStringLiteral("worktree"), QStringLiteral("add"),
                             QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("second"),
                             home() + QStringLiteral("/wt2")});
        QDir().mkpath(home() + QStringLiteral("/wt2/sub"));
        TestHome::writeFile(home() + QStringLiteral("/wt2/.git"),
                            "gitdir: ../main/.git/worktrees/wt2\n");

        TestHome::writeFile(main + QStringLiteral("/a/blank/.git"),
                            " gitdir: " + QFile::encodeName(main) + "/.git\n");
        TestHome::writeFile(main + QStringLiteral("/a/nogitdir/.git"), "hello\n");
        QDir().mkpath(main + QStringLiteral("/a/nogitdir/deeper"));
        QDir().mkpath(main + QStringLiteral("/a/fifo"));
        QCOMPARE(
            ::mkfifo(QFile::encodeName(main + QStringLiteral("/a/fifo/.git")).constData(), 0600),
            0);
        TestHome::writeFile(main + QStringLiteral("/a/absolute/.git"),
                            "gitdir:\t" + QFile::encodeName(main) + "/.git/worktrees/wt/ \n\n");
        QDir().mkpath(home() + QStringLiteral("/plain/sub"));
    }

    void gitDir_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");

        QTest::newRow("repository root") << "@H@/main"
                                         << "@H@/main/.git";
        QTest::newRow("several levels down") << "@H@/main/a/b/c"
                                             << "@H@/main/.git";
        QTest::newRow("tilde") << "~/main/a/b"
                               << "@H@/main/.git";
        QTest::newRow("parent and current folder components") << "@H@/main/a/../a/b/./c/"
                                                              << "@H@/main/.git";
        QTest::newRow("tilde and parent components") << "~/plain/../main/a"
                                                     << "@H@/main/.git";
        QTest::newRow("the git directory itself") << "@H@/main/.git"
                                                  << "@H@/main/.git";
        QTest::newRow("worktree") << "@H@/wt"
                                  << "@H@/main/.git/worktrees/wt";
        QTest::newRow("relative gitdir, from below") << "@H@/wt2/sub"
                                                     << "@H@/main/.git/worktrees/wt2";
        QTest::newRow("absolute gitdir with blanks around") << "@H@/main/a/absolute"
                                                            << "@H@/main/.git/worktrees/wt";
        QTest::newRow("blank before gitdir") << "@H@/main/a/blank" << none;
        QTest::newRow("no gitdir in the .git file") << "@H@/main/a/nogitdir/deeper" << none;
        QTest::newRow(".git that is a FIFO") << "@H@/main/a/fifo" << none;
        QTest::newRow("a file, not a folder") << "@H@/main/README" << none;
        QTest::newRow("missing folder") << "@H@/main/nowhere" << none;
        QTest::newRow("outside any repository") << "@H@/plain/sub" << none;
        QTest::newRow("home outside any repository") << "~" << none;
        QTest::newRow("empty") << QString() << none;
    }

    void gitDir()
    {
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        QCOMPARE(text(GitInfo::gitDir(filled(folder))), filled(expected));
    }

    void branchFromHead_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("expected");

        QTest::newRow("branch") << QByteArray("ref: refs/heads/main\n") << "main";
        QTest::newRow("branch with slashes")
            << QByteArray("ref: refs/heads/feature/login\n") << "feature/login";
        QTest::newRow("blanks around") << QByteArray(" \t ref: refs/heads/dev \r\n\n") << "dev";
        QTest::newRow("tag ref") << QByteArray("ref: refs/tags/v1.0\n") << "refs/tags/v1.0";
        QTest::newRow("remote ref")
            << QByteArray("ref: refs/remotes/origin/main") << "refs/remotes/origin/main";
        QTest::newRow("detached") << QByteArray("3f786850e387550fdab836ed7e6dc881de23001b\n")
                                  << "@3f78685";
        QTest::newRow("detached, short") << QByteArray("abc12\n") << "@abc12";
        QTest::newRow("detached, non-ASCII")
            << QByteArray("e\xcc\x81\xc3\xa9\xf0\x9f\x98\x80xyzuvw")
            << "@e\u0301\u00e9\U0001F600xyzu";
        QTest::newRow("empty") << QByteArray() << none;
        QTest::newRow("blank") << QByteArray(" \n\t\n") << none;
        QTest::newRow("not UTF-8") << QByteArray("ref: refs/heads/ma\xffin\n") << none;
    }

    void branchFromHead()
    {
        QFETCH(QByteArray, head);
        QFETCH(QString, expected);
        const QString folder = home() + QStringLiteral("/heads/") + QTest::currentDataTag();
        TestHome::writeFile(folder + QStringLiteral("/.git/HEAD"), head);
        QDir().mkpath(folder + QStringLiteral("/sub"));
        QCOMPARE(text(GitInfo::branch(folder + QStringLiteral("/sub"))), expected);
    }

    void branchWithoutHead()
    {
        const QString folder = home() + QStringLiteral("/headless");
        QDir().mkpath(folder + QStringLiteral("/.git"));
        QCOMPARE(text(GitInfo::branch(folder)), none);
    }

    // What git itself leaves in HEAD: a worktree's branch, a detached checkout, a tag ref.
    void branchOfRealRepositories()
    {
        const QString main = home() + QStringLiteral("/main");
        QCOMPARE(text(GitInfo::branch(main + QStringLiteral("/a/b"))), QStringLiteral("main"));
        QCOMPARE(text(GitInfo::branch(home() + QStringLiteral("/wt"))),
                 QStringLiteral("feature/login"));
        QCOMPARE(text(GitInfo::branch(home() + QStringLiteral("/wt2/sub"))),
                 QStringLiteral("second"));

        const QString detached = home() + QStringLiteral("/detached");
        GitRepos::init(detached);
        GitRepos::commit(detached, QStringLiteral("two"), "2\n");
        GitRepos::git(detached, {QStringLiteral("checkout"), QStringLiteral("-q"),
                                 QStringLiteral("--detach"), QStringLiteral("HEAD~1")});
        QCOMPARE(text(GitInfo::branch(detached)),
                 QLatin1Char('@') + GitRepos::head(detached).left(7));

        const QString tagged = home() + QStringLiteral("/tagged");
        GitRepos::init(tagged);
        GitRepos::git(tagged, {QStringLiteral("tag"), QStringLiteral("v1")});
        GitRepos::git(tagged, {QStringLiteral("symbolic-ref"), QStringLiteral("HEAD"),
                               QStringLiteral("refs/tags/v1")});
        QCOMPARE(text(GitInfo::branch(QStringLiteral("~/tagged"))), QStringLiteral("refs/tags/v1"));
    }

    void entryBranch_data()
    {
        QTest::addColumn<LaunchKind>("kind");
        QTest::addColumn<QString>("path"); // appPath, filePath and workingDirectory alike
        QTest::addColumn<QString>("expected");

        QTest::newRow("terminal in a repository") << LaunchKind::Terminal << "~/wt"
                                                  << "feature/login";
        QTest::newRow("terminal without a folder") << LaunchKind::Terminal << QString() << none;
        QTest::newRow("folder entry") << LaunchKind::File << "@H@/main/a"
                                      << "main";
        QTest::newRow("file entry naming a file") << LaunchKind::File << "@H@/main/README" << none;
        QTest::newRow("application, never") << LaunchKind::Application << "@H@/main" << none;
    }

    void entryBranch()
    {
        QFETCH(LaunchKind, kind);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        LaunchItem item;
        item.kind = kind;
        item.appPath = item.filePath = item.workingDirectory = filled(path);
        QCOMPARE(text(item.branch()), expected);
        QCOMPARE(GitInfo::folder(item), kind == LaunchKind::Application ? QString() : filled(path));
    }

    void parse_data()
    {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QString>("expected");

        QTest::newRow("empty") << QString() << "0 0 0";
        QTest::newRow("six lines") << "# branch.oid 3f786850e387550fdab836ed7e6dc881de23001b\n"
                                      "# branch.head main\n"
                                      "# branch.upstream origin/main\n"
                                      "# branch.ab +2 -1\n"
                                      "1 .M N... 100644 100644 100644 1234567 1234567 README\n"
                                      "? notes.txt\n"
                                   << "2 2 1";
        QTest::newRow("no ahead-behind header") << "# branch.oid 1234\n"
                                                   "# branch.head main\n"
                                                   "1 M. N... 100644 100644 100644 a b c\n"
                                                << "1 0 0";
        QTest::newRow("only +0 -0") << "# branch.ab +0 -0\n"
                                    << "0 0 0";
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
        QTest::newRow("a piece that is no number") << "# branch.ab +x -4\n"
                                                   << "0 0 4";
        QTest::newRow("large counts") << "# branch.ab +9223372036854775807 -4294967296\n"
                                      << "0 9223372036854775807 4294967296";
        QTest::newRow("count out of range") << "# branch.ab +9223372036854775808 -1\n"
                                            << "0 0 1";
        QTest::newRow("header without the blank") << "# branch.ab\n"
                                                  << "0 0 0";
        QTest::newRow("other headers") << "# stash 3\n# branch.whatever +5\n"
                                       << "0 0 0";
    }

    void parse()
    {
        QFETCH(QString, listing);
        QFETCH(QString, expected);
        QCOMPARE(text(GitInfo::parse(listing)), expected);
    }

    // The real git on real repositories, with an upstream from a bare clone.
    void statusOfRealRepositories()
    {
        const QString main = home() + QStringLiteral("/main");
        QCOMPARE(text(GitInfo::status(main)), QStringLiteral("0 0 0"));

        const QString bare = home() + QStringLiteral("/origin.git");
        const QString clone = home() + QStringLiteral("/clone");
        const QString other = home() + QStringLiteral("/other");
        GitRepos::cloneWithUpstream(main, bare, clone);
        GitRepos::git(home(), {QStringLiteral("clone"), QStringLiteral("-q"), bare, other});
        GitRepos::commit(other, QStringLiteral("theirs"), "1\n");
        GitRepos::git(other, {QStringLiteral("push"), QStringLiteral("-q")});
        GitRepos::commit(clone, QStringLiteral("mine1"), "1\n");
        GitRepos::commit(clone, QStringLiteral("mine2"), "2\n");
        GitRepos::git(clone, {QStringLiteral("fetch"), QStringLiteral("-q")});
        QCOMPARE(text(GitInfo::status(clone)), QStringLiteral("0 2 1"));

        TestHome::writeFile(clone + QStringLiteral("/README"), "changed\n");
        TestHome::writeFile(clone + QStringLiteral("/untracked"), "new\n");
        TestHome::writeFile(clone + QStringLiteral("/staged"), "new\n");
        GitRepos::git(clone, {QStringLiteral("add"), QStringLiteral("staged")});
        QCOMPARE(text(GitInfo::status(QStringLiteral("~/clone"))), QStringLiteral("3 2 1"));
        QCOMPARE(text(GitInfo::status(QStringLiteral("~/plain/../clone"))),
                 QStringLiteral("3 2 1"));

        QCOMPARE(text(GitInfo::status(home() + QStringLiteral("/plain"))), none);
        QCOMPARE(text(GitInfo::status(home() + QStringLiteral("/gone"))), none);
    }

    // Exactly the six arguments (the tilde expanded, nothing standardised) and exactly the four
    // variables of the environment; standard error kept out of the listing.
    void statusRunsGitAsAgreed()
    {
        const QString record = home() + QStringLiteral("/record");
        const QString program = home() + QStringLiteral("/bin/git-args");
        GitRepos::writeScript(program, "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                                           + QFile::encodeName(record)
                                           + ".args'\n"
                                             "cat /proc/$$/environ > '"
                                           + QFile::encodeName(record)
                                           + ".env'\n"
                                             "echo 'noise on stderr' >&2\n"
                                             "printf '# branch.ab +4 -5\\n? x\\n'\n");
        const StandInGit git(program, realCheck);

        QCOMPARE(text(GitInfo::status(QStringLiteral("~/main/./a/.."))), QStringLiteral("1 4 5"));
        QCOMPARE(QString::fromUtf8(TestHome::readFile(record + QStringLiteral(".args"))),
                 QStringLiteral("--no-optional-locks\n-C\n") + home()
                     + QStringLiteral("/main/./a/..\nstatus\n--porcelain=v2\n--branch\n"));
        QStringList environment =
            QString::fromUtf8(TestHome::readFile(record + QStringLiteral(".env")))
                .split(QChar(0), Qt::SkipEmptyParts);
        environment.sort();
        QCOMPARE(
            environment,
            QStringList({QStringLiteral("GIT_OPTIONAL_LOCKS=0"), QStringLiteral("HOME=") + home(),
                         QStringLiteral("LC_ALL=C"), QStringLiteral("PATH=/usr/bin:/bin")}));
    }

    void statusFailures_data()
    {
        QTest::addColumn<QByteArray>("script");

        QTest::newRow("exit status 1") << QByteArray("echo '? x'\nexit 1\n");
        QTest::newRow("exit status 128") << QByteArray("exit 128\n");
        QTest::newRow("not UTF-8") << QByteArray("printf '? caf\\351\\n'\n");
        QTest::newRow("ended by a signal") << QByteArray("echo '? x'\nkill -KILL $$\n");
    }

    void statusFailures()
    {
        QFETCH(QByteArray, script);
        const QString program = home() + QStringLiteral("/bin/git-fails");
        GitRepos::writeScript(program, script);
        const StandInGit git(program, realCheck);
        QCOMPARE(text(GitInfo::status(home() + QStringLiteral("/main"))), none);
    }

    void statusWithoutProgram()
    {
        const StandInGit git(home() + QStringLiteral("/bin/no-such-git"), realCheck);
        QCOMPARE(text(GitInfo::status(home() + QStringLiteral("/main"))), none);
    }

    // A git that does not end is asked to terminate (SIGTERM) at the bound and gives no status.
    void statusTimesOut()
    {
        const QString record = home() + QStringLiteral("/terminated");
        const QString program = home() + QStringLiteral("/bin/git-hangs");
        GitRepos::writeScript(program, "trap 'echo terminated > \"" + QFile::encodeName(record)
                                           + "\"; exit 0' TERM\n"
                                             "echo '? x'\n"
                                             "while :; do sleep 0.05 > /dev/null; done\n");
        const StandInGit git(program, realCheck);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(text(GitInfo::status(home() + QStringLiteral("/main"), 400ms)), none);
        QVERIFY(clock.elapsed() >= 400);
        QCOMPARE(TestHome::readFile(record), QByteArray("terminated\n"));
    }

    // One that ignores the request is killed a little later, so the batch goes on.
    void statusOfGitIgnoringTheRequest()
    {
        const QString pidFile = home() + QStringLiteral("/stubborn.pid");
        const QString program = home() + QStringLiteral("/bin/git-stubborn");
        GitRepos::writeScript(program, "trap '' TERM\necho $$ > '" + QFile::encodeName(pidFile)
                                           + "'\nwhile :; do sleep 0.05 > /dev/null; done\n");
        const StandInGit git(program, realCheck);
        QCOMPARE(text(GitInfo::status(home() + QStringLiteral("/main"), 200ms)), none);
        const QByteArray pid = TestHome::readFile(pidFile).trimmed();
        QVERIFY(!pid.isEmpty());
        QVERIFY2(!QFileInfo::exists(QStringLiteral("/proc/") + QString::fromLatin1(pid)),
                 pid.constData());
    }
};

QTEST_GUILESS_MAIN(TestGitInfo)
#include "tst_gitinfo.moc"
