// Launching applications, files and terminals through the real Linux workspace: desktop entries
// read and started by GIO, programs started directly, terminals told to run the script by their
// own option. Stand-in programs first on PATH record what they were started with.

#include "core/launcher.h"

#include "support/fakeprograms.h"
#include "support/recordingalerts.h"
#include "support/testhome.h"

#include <QDir>
#include <QTest>

namespace {

constexpr int runTimeout = 20000;

struct Fixture
{
    TestHome home;
    RecordingAlerts alerts;
    FakePrograms programs;

    Fixture()
    {
        programs.installRecorder(QStringLiteral("zandrit-record"));
        QDir(home.home()).mkpath(QStringLiteral("work"));
    }
    QString apps() const { return home.home() + QStringLiteral("/apps"); }
    QString expand(QString text) const
    {
        return text.replace(QStringLiteral("@APPS@"), apps())
            .replace(QStringLiteral("@HOME@"), home.home())
            .replace(QStringLiteral("@BIN@"), programs.binDir());
    }
    // Writes `content` as the file `name` in the applications folder; returns its path.
    QString writeApp(const QString &name, const QString &content, bool executable)
    {
        const QString path = apps() + QLatin1Char('/') + name;
        TestHome::writeFile(path, expand(content).toUtf8());
        if (executable)
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
};

LaunchItem item(LaunchKind kind, const QString &path)
{
    LaunchItem item;
    item.name = QStringLiteral("Tool");
    item.kind = kind;
    item.appPath = kind == LaunchKind::Application ? path : QString();
    item.filePath = kind == LaunchKind::File ? path : QString();
    if (kind == LaunchKind::Terminal)
        item.terminalAppPath = path;
    return item;
}

QString entry(const QString &lines)
{
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=Tool\n") + lines;
}

} // namespace

class TestLauncherApps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsApplication_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("arguments");
        // The working folder: the entry's Path, else the home folder (never the folder Zandrit
        // was started in).
        QTest::addColumn<QString>("folder");

        QTest::newRow("desktop entry: quoting kept, field codes dropped")
            << "tool.desktop" << entry("Exec=zandrit-record \"a b\" plain %U %f\n")
            << QStringList{"a b", "plain"} << "@HOME@";
        QTest::newRow("desktop entry: no shell sees the line")
            << "noshell.desktop"
            << entry("Exec=zandrit-record \"\\\\$HOME\" \"x;y\" '$(touch pwned)' 100%%\n")
            << QStringList{"$HOME", "x;y", "$(touch pwned)", "100%"} << "@HOME@";
        QTest::newRow("desktop entry: Path")
            << "path.desktop" << entry("Exec=zandrit-record\nPath=@HOME@/work\n") << QStringList()
            << "@HOME@/work";
        QTest::newRow("desktop entry: program by its path")
            << "abs.desktop" << entry("Exec=@BIN@/zandrit-record one\n") << QStringList{"one"}
            << "@HOME@";
        QTest::newRow("executable: started without arguments")
            << "run-me"
            << "#!/bin/sh\nexec zandrit-record \"$#\" \"$@\"\n"
            << QStringList{"0"} << "@HOME@";
        QTest::newRow("AppImage") << "Tool-x86_64.AppImage"
                                  << "#!/bin/sh\nexec zandrit-record \"$#\" \"$@\"\n"
                                  << QStringList{"0"} << "@HOME@";
    }

    void startsApplication()
    {
        QFETCH(QString, file);
        QFETCH(QString, content);
        QFETCH(QStringList, arguments);
        QFETCH(QString, folder);

        Fixture f;
        const QString path = f.writeApp(file, content, !file.endsWith(u".desktop"));

        Launcher::run(item(LaunchKind::Application, path));

        QTRY_COMPARE_WITH_TIMEOUT(f.programs.recordedArguments().size(), 1, runTimeout);
        QCOMPARE(f.programs.recordedArguments().constFirst(), arguments);
        QCOMPARE(f.programs.recordedFolders().constFirst(), f.expand(folder));
        QCOMPARE(f.alerts.shown, QStringList());
        QVERIFY(!QFileInfo::exists(QDir::currentPath() + QStringLiteral("/pwned")));
    }

    // An application that is there but cannot start: one alert with the reason, delivered after
    // the launch call has returned, and nothing runs.
    void applicationCannotStart_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("content"); // empty: make a folder instead
        QTest::addColumn<bool>("executable");
        QTest::addColumn<QString>("reason"); // the reason begins with this

        QTest::newRow("Exec with an open quote")
            << "bad.desktop" << entry("Exec=zandrit-record \"unterminated\n") << false
            << "@APPS@/bad.desktop:\n";
        QTest::newRow("Exec empty")
            << "empty.desktop" << entry("Exec=\n") << false << "@APPS@/empty.desktop:\n";
        QTest::newRow("Exec program missing")
            << "gone.desktop" << entry("Exec=zandrit-no-such-program %U\n") << false
            << "Programm nicht gefunden:\nzandrit-no-such-program";
        QTest::newRow("TryExec program missing")
            << "try.desktop" << entry("TryExec=zandrit-no-such-program\nExec=zandrit-record\n")
            << false << "Programm nicht gefunden:\nzandrit-no-such-program";
        QTest::newRow("Exec program not executable")
            << "noexec.desktop" << entry("Exec=@APPS@/data.txt\n") << false
            << "Keine ausführbare Datei:\n@APPS@/data.txt";
        QTest::newRow("not an application")
            << "link.desktop"
            << "[Desktop Entry]\nType=Link\nName=L\nURL=https://example.org\n"
            << false << "Kein Programm-Eintrag:\n@APPS@/link.desktop";
        QTest::newRow("not a desktop entry at all") << "junk.desktop"
                                                    << "just some words\n"
                                                    << false << "@APPS@/junk.desktop:\n";
        QTest::newRow("program without execute permission")
            << "run-me"
            << "#!/bin/sh\nexec zandrit-record\n"
            << false << "Keine ausführbare Datei:\n@APPS@/run-me";
        QTest::newRow("a folder") << "Folder.AppImage" << QString() << false
                                  << "Keine ausführbare Datei:\n@APPS@/Folder.AppImage";
        QTest::newRow("program the system cannot run") << "garbage"
                                                       << "\x7f"
                                                          "ELF garbage"
                                                       << true << "@APPS@/garbage:\n";
    }

    void applicationCannotStart()
    {
        QFETCH(QString, file);
        QFETCH(QString, content);
        QFETCH(bool, executable);
        QFETCH(QString, reason);

        Fixture f;
        f.writeApp(QStringLiteral("data.txt"), QStringLiteral("data"), false);
        QString path = f.apps() + QLatin1Char('/') + file;
        if (content.isEmpty())
            QVERIFY(QDir().mkpath(path));
        else
            path = f.writeApp(file, content, executable);

        Launcher::run(item(LaunchKind::Application, path));
        QCOMPARE(f.alerts.shown, QStringList());

        QTRY_COMPARE(f.alerts.shown.size(), 1);
        const QString shown = f.alerts.shown.constFirst();
        const QString prefix = QStringLiteral("„Tool“ konnte nicht gestartet werden|");
        QVERIFY2(shown.startsWith(prefix + f.expand(reason)), qPrintable(shown));
        QVERIFY2(shown.size() > prefix.size() + f.expand(reason).size() || !reason.endsWith(u'\n'),
                 "the reason has no description after the path");
        QCoreApplication::processEvents();
        QCOMPARE(f.alerts.shown.size(), 1);
        QCOMPARE(f.programs.recordedArguments().size(), 0);
    }

    // How each terminal is told to run the script, in a window titled with the entry's name, as
    // the terminal itself received it.
    void terminalArguments_data()
    {
        QTest::addColumn<QString>("program");     // name the stand-in terminal is installed as
        QTest::addColumn<QString>("link");        // a link to it that the entry names; empty: none
        QTest::addColumn<QString>("desktopExec"); // a desktop entry the entry names; empty: none
        QTest::addColumn<QStringList>("argv");    // @SCRIPT@ for the script's path

        QTest::newRow("xterm") << "xterm" << QString() << QString()
                               << QStringList{"xterm", "-T", "Tool", "-e", "@SCRIPT@"};
        QTest::newRow("gnome-terminal") << "gnome-terminal" << QString() << QString()
                                        << QStringList{"gnome-terminal", "--title=Tool", "--", "@SCRIPT@"};
        QTest::newRow("kitty") << "kitty" << QString() << QString()
                               << QStringList{"kitty", "--title=Tool", "@SCRIPT@"};
        QTest::newRow("wezterm") << "wezterm" << QString() << QString()
                                 << QStringList{"wezterm", "start", "--", "@SCRIPT@"};
        QTest::newRow("xfce4-terminal") << "xfce4-terminal" << QString() << QString()
                                        << QStringList{"xfce4-terminal", "--title=Tool", "-x", "@SCRIPT@"};
        QTest::newRow("unknown terminal") << "zandrit-term" << QString() << QString()
                                          << QStringList{"zandrit-term", "-e", "@SCRIPT@"};
        QTest::newRow("x-terminal-emulator leading to gnome-terminal")
            << "gnome-terminal"
            << "x-terminal-emulator" << QString()
            << QStringList{"x-terminal-emulator", "--title=Tool", "--", "@SCRIPT@"};
        QTest::newRow("desktop entry of a terminal")
            << "gnome-terminal" << QString() << "gnome-terminal --window %U"
            << QStringList{"gnome-terminal", "--title=Tool", "--", "@SCRIPT@"};
    }

    void terminalArguments()
    {
        QFETCH(QString, program);
        QFETCH(QString, link);
        QFETCH(QString, desktopExec);
        QFETCH(QStringList, argv);

        Fixture f;
        QString terminal = f.programs.installTerminal(program);
        if (!link.isEmpty()) {
            const QString linkPath = f.programs.binDir() + QLatin1Char('/') + link;
            QVERIFY(QFile::link(terminal, linkPath));
            terminal = linkPath;
        }
        if (!desktopExec.isEmpty())
            terminal = f.writeApp(QStringLiteral("terminal.desktop"),
                                  entry(QStringLiteral("Exec=") + desktopExec + u'\n'), false);
        LaunchItem launch = item(LaunchKind::Terminal, terminal);
        launch.command = QStringLiteral("echo ran > ran");

        Launcher::run(launch);

        QTRY_COMPARE_WITH_TIMEOUT(f.programs.terminalRuns().size(), 1, runTimeout);
        const FakePrograms::TerminalRun run = f.programs.terminalRuns().constFirst();
        argv.last() = run.argv.constLast();
        QCOMPARE(run.argv, argv);
        QVERIFY(run.argv.constLast().endsWith(u".command"));
        QCOMPARE(TestHome::readFile(f.home.home() + QStringLiteral("/ran")), QByteArray("ran\n"));
        QCOMPARE(f.alerts.shown, QStringList());
    }

    void terminalDesktopEntryWithoutProgram()
    {
        Fixture f;
        const QString terminal = f.writeApp(QStringLiteral("terminal.desktop"),
                                            entry(QStringLiteral("Exec=zandrit-no-term\n")), false);

        Launcher::run(item(LaunchKind::Terminal, terminal));

        QTRY_COMPARE(f.alerts.shown.size(), 1);
        QCOMPARE(f.alerts.shown.constFirst(),
                 QStringLiteral("„Tool“ konnte nicht gestartet werden|"
                                "Programm nicht gefunden:\nzandrit-no-term"));
        QCOMPARE(
            QDir(f.home.path() + QStringLiteral("/runtime/Zandrit")).entryList(QDir::Files).size(),
            1);
    }
};

QTEST_MAIN(TestLauncherApps)
#include "tst_launcher_apps.moc"
