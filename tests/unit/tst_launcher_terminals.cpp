// The terminal table: the command line that makes each terminal run the command script, built
// without starting anything, and the name under which a terminal is looked up.

#include "platform/terminals.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

class TestLauncherTerminals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void argumentsToRun_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("arguments");

        const QString s =
            QStringLiteral("/tmp/Zandrit/0A1B2C3D-0000-4000-8000-00000000000F.command");
        const QString blanks = QStringLiteral("/tmp/my temp/Zandrit/A.command");
        const QString quote = QStringLiteral("/tmp/it's/A.command");

        QTest::newRow("x-terminal-emulator") << "x-terminal-emulator" << s << QStringList{"-e", s};
        QTest::newRow("xterm") << "xterm" << s << QStringList{"-e", s};
        QTest::newRow("konsole") << "konsole" << s << QStringList{"-e", s};
        QTest::newRow("alacritty") << "alacritty" << s << QStringList{"-e", s};
        QTest::newRow("urxvt") << "urxvt" << s << QStringList{"-e", s};
        QTest::newRow("st") << "st" << s << QStringList{"-e", s};
        QTest::newRow("qterminal") << "qterminal" << s << QStringList{"-e", s};
        QTest::newRow("gnome-terminal") << "gnome-terminal" << s << QStringList{"--", s};
        QTest::newRow("kgx") << "kgx" << s << QStringList{"--", s};
        QTest::newRow("ptyxis") << "ptyxis" << s << QStringList{"--", s};
        QTest::newRow("kitty") << "kitty" << s << QStringList{s};
        QTest::newRow("foot") << "foot" << s << QStringList{s};
        QTest::newRow("wezterm") << "wezterm" << s << QStringList{"start", "--", s};
        // Their -e splits its value at blanks; -x passes the program on as it is.
        QTest::newRow("xfce4-terminal") << "xfce4-terminal" << blanks << QStringList{"-x", blanks};
        QTest::newRow("mate-terminal") << "mate-terminal" << blanks << QStringList{"-x", blanks};
        QTest::newRow("terminator") << "terminator" << blanks << QStringList{"-x", blanks};
        // They split what follows -e like a shell: a path that needs it arrives quoted.
        QTest::newRow("lxterminal, plain path") << "lxterminal" << s << QStringList{"-e", s};
        QTest::newRow("lxterminal, blanks")
            << "lxterminal" << blanks << QStringList{"-e", "'/tmp/my temp/Zandrit/A.command'"};
        QTest::newRow("tilix, quote")
            << "tilix" << quote << QStringList{"-e", "'/tmp/it'\\''s/A.command'"};
        QTest::newRow("tilix, substitution")
            << "tilix"
            << "/tmp/$(x)/A.command" << QStringList{"-e", "'/tmp/$(x)/A.command'"};
        QTest::newRow("path with blanks stays one argument")
            << "xterm" << blanks << QStringList{"-e", blanks};
        QTest::newRow("program named with its folder")
            << "/usr/bin/gnome-terminal" << s << QStringList{"--", s};
        QTest::newRow("unknown terminal gets -e") << "cool-retro-term" << s << QStringList{"-e", s};
        QTest::newRow("a name is matched whole") << "xterm-wrapper" << s << QStringList{"-e", s};
    }

    void argumentsToRun()
    {
        QFETCH(QString, program);
        QFETCH(QString, script);
        QFETCH(QStringList, arguments);
        QCOMPARE(Terminals::argumentsToRun(program, script), arguments);
    }

    // The window is titled with the entry's name where the terminal takes a title option: a
    // long option joined with its value, so that a name beginning with a dash is no option; a
    // short one followed by the name. An empty name gives no title.
    void titles_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("arguments");

        const QString s = QStringLiteral("/tmp/Zandrit/A.command");
        const QString name = QStringLiteral("Build „web“ -x");
        const auto row = [&](const char *program, const QStringList &arguments) {
            QTest::addRow("%s", program) << QString::fromLatin1(program) << name << arguments;
        };
        row("x-terminal-emulator", {"-T", name, "-e", s});
        row("xterm", {"-T", name, "-e", s});
        row("urxvt", {"-T", name, "-e", s});
        row("st", {"-t", name, "-e", s});
        row("gnome-terminal", {"--title=" + name, "--", s});
        row("kgx", {"--title=" + name, "--", s});
        row("xfce4-terminal", {"--title=" + name, "-x", s});
        row("mate-terminal", {"--title=" + name, "-x", s});
        row("terminator", {"--title=" + name, "-x", s});
        row("alacritty", {"--title=" + name, "-e", s});
        row("kitty", {"--title=" + name, s});
        row("foot", {"--title=" + name, s});
        row("tilix", {"--title=" + name, "-e", s});
        row("lxterminal", {"--title=" + name, "-e", s});
        // No title option.
        row("konsole", {"-e", s});
        row("ptyxis", {"--", s});
        row("wezterm", {"start", "--", s});
        row("qterminal", {"-e", s});
        row("cool-retro-term", {"-e", s});
        QTest::newRow("empty name") << "xterm" << QString() << QStringList{"-e", s};
    }

    void titles()
    {
        QFETCH(QString, program);
        QFETCH(QString, title);
        QFETCH(QStringList, arguments);
        QCOMPARE(
            Terminals::argumentsToRun(program, QStringLiteral("/tmp/Zandrit/A.command"), title),
            arguments);
    }

    void tableNamesAreUnique()
    {
        QSet<QString> names;
        for (const Terminals::Terminal &terminal : Terminals::known())
            names.insert(terminal.program);
        QCOMPARE(names.size(), Terminals::known().size());
        QCOMPARE(Terminals::known().constFirst().program, QStringLiteral("x-terminal-emulator"));
    }

    // A link is looked up by what it leads to only when that terminal is known: the Debian
    // wrappers that x-terminal-emulator may lead to accept -e and are not in the table.
    void programName_data()
    {
        QTest::addColumn<QString>("file"); // the real file in the folder
        QTest::addColumn<QString>("link"); // a link to it; empty: none
        QTest::addColumn<QString>("name");

        QTest::newRow("plain file") << "konsole" << QString() << "konsole";
        QTest::newRow("link to a known terminal") << "gnome-terminal"
                                                  << "x-terminal-emulator"
                                                  << "gnome-terminal";
        QTest::newRow("link to a wrapper") << "gnome-terminal.wrapper"
                                           << "x-terminal-emulator"
                                           << "x-terminal-emulator";
    }

    void programName()
    {
        QFETCH(QString, file);
        QFETCH(QString, link);
        QFETCH(QString, name);

        QTemporaryDir dir;
        const QString target = dir.filePath(file);
        QFile real(target);
        QVERIFY(real.open(QIODevice::WriteOnly));
        real.close();
        QString path = target;
        if (!link.isEmpty()) {
            path = dir.filePath(link);
            QVERIFY(QFile::link(target, path));
        }
        QCOMPARE(Terminals::programName(path), name);
    }
};

QTEST_MAIN(TestLauncherTerminals)
#include "tst_launcher_terminals.moc"
