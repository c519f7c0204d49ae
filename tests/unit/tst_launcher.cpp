// Launching terminal entries end to end: the real launcher and workspace start a stand-in
// terminal (first on PATH) that records what it was given and runs the command script in a
// temporary HOME. Also every failure of the launcher's checks, and what is left behind.

#include "core/launcher.h"

#include "platform/defaults.h"
#include "support/fakeprograms.h"
#include "support/recordingalerts.h"
#include "support/recordingworkspace.h"
#include "support/testhome.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTest>
#include <unistd.h>

#include <pwd.h>
#include <unistd.h>

namespace {

constexpr int runTimeout = 20000;
// The mode bits of owner, group and others, and the mode 0700 in them.
const QFile::Permissions ownerGroupOther(0x7077);
const QFile::Permissions ownerOnly(0x7000);
// A user id that is not the test's own (nobody on Debian).
constexpr uid_t otherUser = 65534;

struct Fixture
{
    TestHome home;
    RecordingAlerts alerts;
    FakePrograms programs;

    QString scriptFolder() const { return home.path() + QStringLiteral("/runtime/Zandrit"); }
    QStringList scripts() const
    {
        return QDir(scriptFolder()).entryList({QStringLiteral("*.command")}, QDir::Files);
    }
    // "@HOME@" replaced by the home folder, "@I@" by the script interpreter, "@ME@" by the
    // user's name and "@MYHOME@" by the home folder the user database gives for that name.
    QString expand(QString text) const
    {
        const passwd *me = ::getpwuid(::getuid());
        return text.replace(QStringLiteral("@HOME@"), home.home())
            .replace(QStringLiteral("@I@"), Defaults::scriptInterpreter())
            .replace(QStringLiteral("@MYHOME@"), QFile::decodeName(me->pw_dir))
            .replace(QStringLiteral("@ME@"), QFile::decodeName(me->pw_name));
    }
    // Every file or folder below the home folder whose name begins with `prefix`.
    QStringList findUnderHome(const QString &prefix) const
    {
        QStringList found;
        QDirIterator it(home.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (it.fileName().startsWith(prefix))
                found << it.filePath();
        }
        return found;
    }
};

LaunchItem terminalItem(const QString &terminal, const QString &folder, const QString &command)
{
    LaunchItem item;
    item.name = QStringLiteral("Build %1 <b>");
    item.kind = LaunchKind::Terminal;
    item.terminalAppPath = terminal;
    item.workingDirectory = folder;
    item.command = command;
    return item;
}

QString alertFor(const QString &reason)
{
    return QStringLiteral("„Build %1 <b>“ konnte nicht gestartet werden|") + reason;
}

} // namespace

Q_DECLARE_METATYPE(LaunchKind)

class TestLauncher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void interpreterIsZshWhenPresent()
    {
        QCOMPARE(Defaults::scriptInterpreter(), QFileInfo::exists(QStringLiteral("/bin/zsh"))
                                                    ? QStringLiteral("/bin/zsh")
                                                    : QStringLiteral("/bin/bash"));
    }

    // The script as the terminal received it, and what running it did.
    void scriptText_data()
    {
        QTest::addColumn<QString>("makeFolder"); // below the home folder; empty: none
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("effect");        // file below home the command makes
        QTest::addColumn<QByteArray>("effectText"); // its content; empty: not looked at

        const QString head = QStringLiteral("#!@I@ -il\nrm -- \"$0\"\n");
        const QString tail = QStringLiteral("exec \"$SHELL\" -l\n");

        QTest::newRow("no folder") << QString() << QString() << QStringLiteral("touch ran")
                                   << head + "clear\ntouch ran\n" + tail << "ran" << QByteArray();
        QTest::newRow("no folder, no command")
            << QString() << QString() << QString() << head + "clear\n" + tail << QString()
            << QByteArray();
        QTest::newRow("tilde folder")
            << "work"
            << "~/work"
            << "touch marker" << head + "cd '@HOME@/work' || exit 1\nclear\ntouch marker\n" + tail
            << "work/marker" << QByteArray();
        QTest::newRow("bare tilde")
            << QString() << "~"
            << "pwd > where" << head + "cd '@HOME@' || exit 1\nclear\npwd > where\n" + tail
            << "where" << QByteArray("@HOME@\n");
        // A user's own name after the tilde means that user's home folder from the user
        // database, not $HOME.
        QTest::newRow("tilde and a user name")
            << QString() << "~@ME@"
            << "pwd > \"$HOME/where\""
            << head + "cd '@MYHOME@' || exit 1\nclear\npwd > \"$HOME/where\"\n" + tail << "where"
            << QByteArray("@MYHOME@\n");
        QTest::newRow("absolute folder with blanks")
            << "a b"
            << "@HOME@/a b"
            << "pwd > where" << head + "cd '@HOME@/a b' || exit 1\nclear\npwd > where\n" + tail
            << "a b/where" << QByteArray("@HOME@/a b\n");
        QTest::newRow("blank command")
            << "work"
            << "~/work"
            << " \t\n  \r\n " << head + "cd '@HOME@/work' || exit 1\nclear\n" + tail << QString()
            << QByteArray();
        QTest::newRow("lines of a command")
            << QString() << QString() << "echo one > lines\necho two >> lines"
            << head + "clear\necho one > lines\necho two >> lines\n" + tail << "lines"
            << QByteArray("one\ntwo\n");
        QTest::newRow("leading blanks kept")
            << QString() << QString() << "   \techo kept > lead\n"
            << head + "clear\n   \techo kept > lead\n\n" + tail << "lead" << QByteArray("kept\n");
        QTest::newRow("folder with a quote")
            << "it's here"
            << "~/it's here"
            << "touch marker"
            << head + "cd '@HOME@/it'\\''s here' || exit 1\nclear\ntouch marker\n" + tail
            << "it's here/marker" << QByteArray();
        QTest::newRow("folder that tries to break out")
            << "x'; touch pwned; '"
            << "~/x'; touch pwned; '"
            << "touch marker"
            << head + "cd '@HOME@/x'\\''; touch pwned; '\\''' || exit 1\nclear\ntouch marker\n"
                   + tail
            << "x'; touch pwned; '/marker" << QByteArray();
        QTest::newRow("folder with substitutions and a line break")
            << "$(touch pwned) `touch pwned2`\n;touch pwned3"
            << "~/$(touch pwned) `touch pwned2`\n;touch pwned3"
            << "touch marker"
            << head
                   + "cd '@HOME@/$(touch pwned) `touch pwned2`\n;touch pwned3' || exit 1\nclear\n"
                     "touch marker\n"
                   + tail
            << "$(touch pwned) `touch pwned2`\n;touch pwned3/marker" << QByteArray();
        QTest::newRow("command with quotes, substitutions and umlauts")
            << "Öl"
            << "~/Öl"
            << "printf '%s|' \"$(echo a  b)\" `echo c` 'ü €' \"it's\" > out"
            << head
                   + "cd '@HOME@/Öl' || exit 1\nclear\n"
                     "printf '%s|' \"$(echo a  b)\" `echo c` 'ü €' \"it's\" > out\n"
                   + tail
            << "Öl/out" << QByteArray("a b|c|ü €|it's|");
    }

    void scriptText()
    {
        QFETCH(QString, makeFolder);
        QFETCH(QString, folder);
        QFETCH(QString, command);
        QFETCH(QString, expected);
        QFETCH(QString, effect);
        QFETCH(QByteArray, effectText);

        Fixture f;
        TestHome::writeFile(f.home.home() + QStringLiteral("/.zshrc"), QByteArray());
        const QString terminal = f.programs.installTerminal(QStringLiteral("xterm"));
        if (!makeFolder.isEmpty())
            QVERIFY(QDir(f.home.home()).mkpath(makeFolder));

        Launcher::run(terminalItem(terminal, f.expand(folder), command));

        QTRY_COMPARE_WITH_TIMEOUT(f.programs.terminalRuns().size(), 1, runTimeout);
        const FakePrograms::TerminalRun run = f.programs.terminalRuns().constFirst();
        QCOMPARE(QString::fromUtf8(run.script), f.expand(expected));
        QCOMPARE(run.mode, QStringLiteral("700"));
        QCOMPARE(run.argv.size(), 5);
        QCOMPARE(run.argv.mid(0, 4),
                 QStringList({QStringLiteral("xterm"), QStringLiteral("-T"),
                              QStringLiteral("Build %1 <b>"), QStringLiteral("-e")}));
        const QRegularExpression scriptName(
            QStringLiteral("^%1/[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"
                           "\\.command$")
                .arg(QRegularExpression::escape(f.scriptFolder())));
        QVERIFY2(scriptName.match(run.argv.at(4)).hasMatch(), qPrintable(run.argv.at(4)));
        QVERIFY2(run.status == 0, run.output.constData());

        QVERIFY2(!QFileInfo::exists(run.argv.at(4)), "the script did not delete itself");
        QVERIFY(f.scripts().isEmpty());
        if (!effect.isEmpty()) {
            const QString made = f.home.home() + QLatin1Char('/') + effect;
            QVERIFY2(QFileInfo::exists(made), qPrintable(made));
            if (!effectText.isEmpty())
                QCOMPARE(TestHome::readFile(made), f.expand(effectText).toUtf8());
        }
        QCOMPARE(f.findUnderHome(QStringLiteral("pwned")), QStringList());
        QCOMPARE(f.alerts.shown, QStringList());
    }

    void scriptFolderIsPrivate()
    {
        Fixture f;
        const QString terminal = f.programs.installTerminal(QStringLiteral("xterm"));
        QVERIFY(QDir().mkpath(f.scriptFolder()));
        QFile::setPermissions(f.scriptFolder(), QFile::Permissions(0x7777));

        Launcher::run(terminalItem(terminal, QString(), QStringLiteral("true")));

        QTRY_COMPARE_WITH_TIMEOUT(f.programs.terminalRuns().size(), 1, runTimeout);
        QCOMPARE(QFileInfo(f.scriptFolder()).permissions() & ownerGroupOther, ownerOnly);
        QCOMPARE(f.alerts.shown, QStringList());
    }

    // Where the scripts go: the runtime folder when it is this user's own, else a folder named
    // with the user id in the temporary folder.
    void scriptFolderPerUser_data()
    {
        QTest::addColumn<QString>("runtime"); // "own", "unset", "relative", "shared", "foreign"
        QTest::addColumn<bool>("inRuntime");
        QTest::newRow("own runtime folder") << "own" << true;
        QTest::newRow("no runtime folder") << "unset" << false;
        QTest::newRow("relative runtime folder") << "relative" << false;
        QTest::newRow("runtime folder others may write") << "shared" << false;
        QTest::newRow("another user's runtime folder") << "foreign" << false;
    }

    void scriptFolderPerUser()
    {
        QFETCH(QString, runtime);
        QFETCH(bool, inRuntime);

        Fixture f;
        const QString runtimeFolder = f.home.path() + QStringLiteral("/runtime");
        if (runtime == u"unset") {
            qunsetenv("XDG_RUNTIME_DIR");
        } else if (runtime == u"relative") {
            qputenv("XDG_RUNTIME_DIR", "runtime");
        } else if (runtime == u"shared") {
            QFile::setPermissions(runtimeFolder, QFile::Permissions(0x7777));
        } else if (runtime == u"foreign") {
            if (::geteuid() != 0)
                QSKIP("only root can give a folder to another user");
            QCOMPARE(::chown(QFile::encodeName(runtimeFolder).constData(), otherUser, otherUser),
                     0);
        }
        const QString terminal = f.programs.installTerminal(QStringLiteral("xterm"));

        Launcher::run(terminalItem(terminal, QString(), QStringLiteral("true")));

        QTRY_COMPARE_WITH_TIMEOUT(f.programs.terminalRuns().size(), 1, runTimeout);
        const QString expected = inRuntime ? runtimeFolder + QStringLiteral("/Zandrit")
                                           : f.home.tempDir() + QStringLiteral("/Zandrit-")
                                                 + QString::number(::getuid());
        const QString script = f.programs.terminalRuns().constFirst().argv.constLast();
        QCOMPARE(QFileInfo(script).absolutePath(), expected);
        QCOMPARE(QFileInfo(expected).permissions() & ownerGroupOther, ownerOnly);
        QCOMPARE(f.alerts.shown, QStringList());
    }

    // Another user of a shared temporary folder made "Zandrit" there first: entries still
    // launch, from this user's own folder. The same user's own name taken by the other user
    // is refused, as any folder that is not this user's.
    void otherUsersFolderInSharedTemp_data()
    {
        QTest::addColumn<QString>("taken");
        QTest::addColumn<bool>("launches");
        QTest::newRow("the common name") << "Zandrit" << true;
        QTest::newRow("this user's name") << "Zandrit-@UID@" << false;
    }

    void otherUsersFolderInSharedTemp()
    {
        QFETCH(QString, taken);
        QFETCH(bool, launches);
        if (::geteuid() != 0)
            QSKIP("only root can make a folder for another user");

        Fixture f;
        qunsetenv("XDG_RUNTIME_DIR");
        const QString folder =
            f.home.tempDir() + QLatin1Char('/')
            + taken.replace(QStringLiteral("@UID@"), QString::number(::getuid()));
        QVERIFY(QDir().mkdir(folder, QFile::Permissions(0x7700)));
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), otherUser, otherUser), 0);
        const QString terminal = f.programs.installTerminal(QStringLiteral("xterm"));

        Launcher::run(terminalItem(terminal, QString(), QStringLiteral("touch ran")));

        if (launches) {
            QTRY_COMPARE_WITH_TIMEOUT(f.programs.terminalRuns().size(), 1, runTimeout);
            QVERIFY(QFileInfo::exists(f.home.home() + QStringLiteral("/ran")));
            QCOMPARE(f.alerts.shown, QStringList());
        } else {
            QCOMPARE(f.alerts.shown,
                     QStringList{alertFor(QStringLiteral("Ordner kann nicht angelegt werden:\n")
                                          + folder)});
            QCoreApplication::processEvents();
            QCOMPARE(f.programs.terminalRuns().size(), 0);
        }
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
    }

    void twoLaunchesWriteTwoScripts()
    {
        Fixture f;
        const QString terminal = f.programs.installTerminal(QStringLiteral("xterm"));
        const LaunchItem item = terminalItem(terminal, QString(), QStringLiteral("echo hi"));

        Launcher::run(item);
        Launcher::run(item);

        QTRY_COMPARE_WITH_TIMEOUT(f.programs.terminalRuns().size(), 2, runTimeout);
        const auto runs = f.programs.terminalRuns();
        QVERIFY(runs.at(0).argv.constLast() != runs.at(1).argv.constLast());
        QCOMPARE(runs.at(0).script, runs.at(1).script);
        QCOMPARE(f.alerts.shown, QStringList());
    }

    // Each check of the launcher, in its order; the first failure ends the launch before
    // anything is written or started.
    void failures_data()
    {
        QTest::addColumn<LaunchKind>("kind");
        QTest::addColumn<QString>("path"); // appPath, filePath or terminalAppPath
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("reason");

        const auto app = LaunchKind::Application;
        const auto file = LaunchKind::File;
        const auto term = LaunchKind::Terminal;
        QTest::newRow("application missing") << app << "@HOME@/Gone.desktop" << QString()
                                             << "Programm nicht gefunden:\n@HOME@/Gone.desktop";
        QTest::newRow("application path with a tilde is taken as it is")
            << app << "~/notes.txt" << QString() << "Programm nicht gefunden:\n~/notes.txt";
        QTest::newRow("application path empty")
            << app << QString() << QString() << "Programm nicht gefunden:\n";
        QTest::newRow("file missing") << file << "@HOME@/gone.txt" << QString()
                                      << "Datei oder Ordner nicht gefunden:\n@HOME@/gone.txt";
        QTest::newRow("file path with a tilde is taken as it is")
            << file << "~/notes.txt" << QString()
            << "Datei oder Ordner nicht gefunden:\n~/notes.txt";
        QTest::newRow("terminal missing")
            << term << "@HOME@/no-terminal" << QString()
            << "Terminal-Programm nicht gefunden:\n@HOME@/no-terminal";
        QTest::newRow("terminal checked before the folder")
            << term << "@HOME@/no-terminal"
            << "~/nowhere"
            << "Terminal-Programm nicht gefunden:\n@HOME@/no-terminal";
        QTest::newRow("folder missing") << term << "@TERMINAL@"
                                        << "~/nowhere"
                                        << "Ordner nicht gefunden:\n@HOME@/nowhere";
        QTest::newRow("folder is a file") << term << "@TERMINAL@"
                                          << "~/notes.txt"
                                          << "Ordner nicht gefunden:\n@HOME@/notes.txt";
        // Paths that begin with a colon name files, never resources of the program.
        QTest::newRow("application named like a resource")
            << app << ":/symbols/cart.svg" << QString()
            << "Programm nicht gefunden:\n:/symbols/cart.svg";
        QTest::newRow("file named like a resource")
            << file << ":/symbols/cart.svg" << QString()
            << "Datei oder Ordner nicht gefunden:\n:/symbols/cart.svg";
        QTest::newRow("terminal named like a resource")
            << term << ":/symbols/cart.svg" << QString()
            << "Terminal-Programm nicht gefunden:\n:/symbols/cart.svg";
        QTest::newRow("folder named like a resource") << term << "@TERMINAL@"
                                                      << ":/symbols"
                                                      << "Ordner nicht gefunden:\n:/symbols";
        QTest::newRow("folder is a dangling link") << term << "@TERMINAL@"
                                                   << "@HOME@/dangling"
                                                   << "Ordner nicht gefunden:\n@HOME@/dangling";
    }

    void failures()
    {
        QFETCH(LaunchKind, kind);
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(QString, reason);

        Fixture f;
        const QString terminal = f.programs.installTerminal(QStringLiteral("xterm"));
        TestHome::writeFile(f.home.home() + QStringLiteral("/notes.txt"), "notes");
        QVERIFY(QFile::link(f.home.home() + QStringLiteral("/nowhere"),
                            f.home.home() + QStringLiteral("/dangling")));
        path = f.expand(path).replace(QStringLiteral("@TERMINAL@"), terminal);

        LaunchItem item = terminalItem(terminal, f.expand(folder), QStringLiteral("touch ran"));
        item.kind = kind;
        item.appPath = kind == LaunchKind::Application ? path : QString();
        item.filePath = kind == LaunchKind::File ? path : QString();
        if (kind == LaunchKind::Terminal)
            item.terminalAppPath = path;
        Launcher::run(item);

        QCOMPARE(f.alerts.shown, QStringList{alertFor(f.expand(reason))});
        QCoreApplication::processEvents();
        QCOMPARE(f.alerts.shown.size(), 1);
        QVERIFY2(!QFileInfo::exists(f.scriptFolder()), "something was written");
        QCOMPARE(f.programs.terminalRuns().size(), 0);
    }

    // Anything at the path passes the existence check, a link that leads nowhere included;
    // what follows is the workspace's business.
    void danglingLinkCountsAsPresent_data()
    {
        QTest::addColumn<LaunchKind>("kind");
        QTest::addColumn<QString>("request");
        QTest::newRow("application") << LaunchKind::Application << "application @LINK@";
        QTest::newRow("file") << LaunchKind::File << "file @LINK@";
        QTest::newRow("terminal") << LaunchKind::Terminal << "terminal @LINK@ ";
    }

    void danglingLinkCountsAsPresent()
    {
        QFETCH(LaunchKind, kind);
        QFETCH(QString, request);

        Fixture f;
        RecordingWorkspace workspace;
        const QString link = f.home.home() + QStringLiteral("/dangling");
        QVERIFY(QFile::link(f.home.home() + QStringLiteral("/nowhere"), link));
        LaunchItem item = terminalItem(link, QString(), QString());
        item.kind = kind;
        item.appPath = link;
        item.filePath = link;

        Launcher::run(item);
        QCoreApplication::processEvents();

        QCOMPARE(workspace.requests.size(), 1);
        QVERIFY2(workspace.requests.constFirst().startsWith(
                     request.replace(QStringLiteral("@LINK@"), link)),
                 qPrintable(workspace.requests.constFirst()));
        QCOMPARE(f.alerts.shown, QStringList());
    }

    // A terminal that is there but cannot be started: the workspace's error is shown, after
    // the launch call has returned, and the script stays behind.
    void terminalThatCannotStartKeepsScript()
    {
        Fixture f;
        const QString terminal = f.home.home() + QStringLiteral("/xterm");
        TestHome::writeFile(terminal, "#!/bin/sh\n"); // not executable

        Launcher::run(terminalItem(terminal, QString(), QStringLiteral("echo hi")));
        QCOMPARE(f.alerts.shown, QStringList());

        QTRY_COMPARE(f.alerts.shown.size(), 1);
        QCOMPARE(f.alerts.shown.constFirst(),
                 alertFor(QStringLiteral("Keine ausführbare Datei:\n") + terminal));
        const QStringList scripts = f.scripts();
        QCOMPARE(scripts.size(), 1);
        // Nothing else beside it: the script was written under another name and moved.
        QCOMPARE(
            QDir(f.scriptFolder())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            scripts);
        const QString script = f.scriptFolder() + QLatin1Char('/') + scripts.constFirst();
        QCOMPARE(TestHome::readFile(script),
                 f.expand(QStringLiteral("#!@I@ -il\nrm -- \"$0\"\nclear\necho hi\n"
                                         "exec \"$SHELL\" -l\n"))
                     .toUtf8());
        QCOMPARE(QFileInfo(script).permissions() & ownerGroupOther, ownerOnly);
    }

    // The script's folder cannot be used: the file system's error is the reason and no
    // terminal is started.
    void scriptFolderUnusable_data()
    {
        QTest::addColumn<QString>("blocker"); // "file" or "link"
        QTest::newRow("a file where the folder belongs") << "file";
        QTest::newRow("a link where the folder belongs") << "link";
    }

    void scriptFolderUnusable()
    {
        QFETCH(QString, blocker);

        Fixture f;
        const QString terminal = f.programs.installTerminal(QStringLiteral("xterm"));
        const QString elsewhere = f.home.path() + QStringLiteral("/elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        if (blocker == u"file")
            TestHome::writeFile(f.scriptFolder(), "in the way");
        else
            QVERIFY(QFile::link(elsewhere, f.scriptFolder()));

        Launcher::run(terminalItem(terminal, QString(), QStringLiteral("echo hi")));

        QCOMPARE(f.alerts.shown,
                 QStringList{alertFor(QStringLiteral("Ordner kann nicht angelegt werden:\n")
                                      + f.scriptFolder())});
        QCOMPARE(QDir(elsewhere).entryList(QDir::Files), QStringList());
        QCoreApplication::processEvents();
        QCOMPARE(f.programs.terminalRuns().size(), 0);
    }
};

QTEST_MAIN(TestLauncher)
#include "tst_launcher.moc"
