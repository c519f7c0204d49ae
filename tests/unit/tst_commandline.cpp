// The arguments of the program: which are URLs, which are paths, the file manager's option, and
// which paths lead nowhere.

#include "app/commandline.h"

#include "support/testhome.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("add");
        QTest::addColumn<QStringList>("urls"); // URL texts
        QTest::addColumn<bool>("error");

        const QString id = QStringLiteral("AAAAAAAA-0000-4000-8000-000000000001");
        QTest::newRow("nothing") << QStringList() << false << QStringList() << false;
        QTest::newRow("a URL of the scheme")
            << QStringList{QStringLiteral("zandrit://run/") + id} << false
            << QStringList{QStringLiteral("zandrit://run/") + id} << false;
        // Nothing in a URL is normalised or re-encoded on its way to the router.
        QTest::newRow("a URL is kept exactly as given")
            << QStringList{QStringLiteral("ZANDRIT://RUN/x%2F") + id
                           + QStringLiteral("?group=%zz&x=%41")}
            << false
            << QStringList{QStringLiteral("ZANDRIT://RUN/x%2F") + id
                           + QStringLiteral("?group=%zz&x=%41")}
            << false;
        QTest::newRow("a URL with a full-width host")
            << QStringList{QStringLiteral("zandrit://\uFF52\uFF55\uFF4E/") + id} << false
            << QStringList{QStringLiteral("zandrit://\uFF52\uFF55\uFF4E/") + id} << false;
        QTest::newRow("a file URL stays as it is")
            << QStringList{QStringLiteral("file:///srv/a%20b")} << false
            << QStringList{QStringLiteral("file:///srv/a%20b")} << false;
        QTest::newRow("an absolute path")
            << QStringList{QStringLiteral("/srv/a b")} << false
            << QStringList{QStringLiteral("file:///srv/a%20b")} << false;
        QTest::newRow("a relative path, cleaned")
            << QStringList{QStringLiteral("./x/../notes.txt")} << false
            << QStringList{QStringLiteral("file:///work/here/notes.txt")} << false;
        QTest::newRow("a path with a colon after a slash")
            << QStringList{QStringLiteral("dir/a:b")} << false
            << QStringList{QStringLiteral("file:///work/here/dir/a:b")} << false;
        QTest::newRow("a relative path beginning with a colon")
            << QStringList{QStringLiteral(":notes")} << false
            << QStringList{QStringLiteral("file:///work/here/:notes")} << false;
        QTest::newRow("an absolute path that looks like a scheme")
            << QStringList{QStringLiteral("/zandrit:x")} << false
            << QStringList{QStringLiteral("file:///zandrit:x")} << false;
        QTest::newRow("a path with a percent sign")
            << QStringList{QStringLiteral("/tmp/100%")} << false
            << QStringList{QStringLiteral("file:///tmp/100%25")} << false;
        QTest::newRow("files and URLs keep their order")
            << QStringList{QStringLiteral("/a"), QStringLiteral("zandrit://all"),
                           QStringLiteral("b")}
            << false
            << QStringList{QStringLiteral("file:///a"), QStringLiteral("zandrit://all"),
                           QStringLiteral("file:///work/here/b")}
            << false;
        QTest::newRow("the file manager's option")
            << QStringList{QStringLiteral("--add"), QStringLiteral("/a"), QStringLiteral("/b")}
            << true << QStringList{QStringLiteral("file:///a"), QStringLiteral("file:///b")}
            << false;
        QTest::newRow("the option without files")
            << QStringList{QStringLiteral("--add")} << true << QStringList() << false;
        QTest::newRow("after -- everything is a path")
            << QStringList{QStringLiteral("--"), QStringLiteral("--add"), QStringLiteral("-x")}
            << false
            << QStringList{QStringLiteral("file:///work/here/--add"),
                           QStringLiteral("file:///work/here/-x")}
            << false;
        QTest::newRow("a lone dash is a path")
            << QStringList{QStringLiteral("-")} << false
            << QStringList{QStringLiteral("file:///work/here/-")} << false;
        QTest::newRow("an unknown option")
            << QStringList{QStringLiteral("--verbose"), QStringLiteral("/a")} << false
            << QStringList() << true;
        // Qt's own options of a graphical start stay with the application (a session manager
        // restarts programs with "-session <id>").
        QTest::newRow("Qt's options and their values are left to the application")
            << QStringList{QStringLiteral("-session"),
                           QStringLiteral("10abc"),
                           QStringLiteral("--style=fusion"),
                           QStringLiteral("-reverse"),
                           QStringLiteral("-platform"),
                           QStringLiteral("offscreen"),
                           QStringLiteral("/a")}
            << false << QStringList{QStringLiteral("file:///a")} << false;
        QTest::newRow("a value-less Qt flag with a value is unknown")
            << QStringList{QStringLiteral("-reverse=1")} << false << QStringList() << true;
        QTest::newRow("after -- Qt's options are paths too")
            << QStringList{QStringLiteral("--"), QStringLiteral("-session")} << false
            << QStringList{QStringLiteral("file:///work/here/-session")} << false;
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, add);
        QFETCH(QStringList, urls);
        QFETCH(bool, error);

        const CommandLine parsed = CommandLine::parse(arguments, QStringLiteral("/work/here"));
        QCOMPARE(!parsed.error.isEmpty(), error);
        if (error)
            return;
        QCOMPARE(parsed.mode == CommandLine::Mode::AddToZandrit, add);
        QCOMPARE(parsed.urls, urls);
    }

    // --help and --version end the reading wherever they stand before "--".
    void answers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("mode");

        QTest::newRow("--help") << QStringList{QStringLiteral("--help")}
                                << int(CommandLine::Mode::Help);
        QTest::newRow("-h after a file") << QStringList{QStringLiteral("/a"), QStringLiteral("-h")}
                                         << int(CommandLine::Mode::Help);
        QTest::newRow("--version before an unknown option")
            << QStringList{QStringLiteral("--version"), QStringLiteral("--verbose")}
            << int(CommandLine::Mode::Version);
        QTest::newRow("--help after -- is a path")
            << QStringList{QStringLiteral("--"), QStringLiteral("--help")}
            << int(CommandLine::Mode::Open);
        QTest::newRow("--editor") << QStringList{QStringLiteral("--editor")}
                                  << int(CommandLine::Mode::Editor);
        QTest::newRow("--editor with a Qt option")
            << QStringList{QStringLiteral("-style"), QStringLiteral("fusion"),
                           QStringLiteral("--editor")}
            << int(CommandLine::Mode::Editor);
    }

    // --editor only opens the window: given URLs or paths as well, nothing is understood.
    void editorTakesNothingToOpen()
    {
        for (const QStringList &arguments :
             {QStringList{QStringLiteral("--editor"), QStringLiteral("/a")},
              QStringList{QStringLiteral("zandrit://all"), QStringLiteral("--editor")}}) {
            const CommandLine parsed = CommandLine::parse(arguments, QStringLiteral("/work"));
            QVERIFY2(
                parsed.error.endsWith(QStringLiteral("Aufruf: zandrit [--add] [--] [URL|Pfad]...")),
                qPrintable(parsed.error));
        }
        // What it hands to a running instance is an open request without URLs.
        const CommandLine editor = CommandLine::parse({QStringLiteral("--editor")}, QString());
        QCOMPARE(editor.request(), SingleInstance::Request::Open);
        QVERIFY(editor.urls.isEmpty());
    }

    void answers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, mode);
        const CommandLine parsed = CommandLine::parse(arguments, QStringLiteral("/work/here"));
        QCOMPARE(int(parsed.mode), mode);
        QVERIFY(parsed.error.isEmpty());
        if (parsed.mode != CommandLine::Mode::Open)
            QVERIFY(parsed.urls.isEmpty());
    }

    // The paths and local file URLs at which nothing exists, in argument order; a link that
    // leads nowhere is something, and URLs of other schemes are not looked at.
    void missingPaths()
    {
        QTemporaryDir dir;
        const QString here = dir.path();
        TestHome::writeFile(here + QStringLiteral("/da.txt"), "da");
        QVERIFY(QFile::link(here + QStringLiteral("/nirgends"), here + QStringLiteral("/link")));
        const CommandLine parsed = CommandLine::parse(
            {QStringLiteral("--add"), QStringLiteral("da.txt"), QStringLiteral("nonsense"),
             QStringLiteral("link"), QStringLiteral("zandrit://run/x"),
             QStringLiteral("https://example.org/"),
             QStringLiteral("file://") + here + QStringLiteral("/weg"), QStringLiteral("./a/b")},
            here);
        QCOMPARE(parsed.missingPaths(),
                 (QStringList{here + QStringLiteral("/nonsense"), here + QStringLiteral("/weg"),
                              here + QStringLiteral("/a/b")}));
        QVERIFY(CommandLine::parse({QStringLiteral("da.txt")}, here).missingPaths().isEmpty());
    }

    void texts()
    {
        const QString help = CommandLine::helpText();
        QVERIFY(help.startsWith(QStringLiteral("Aufruf: zandrit [--add] [--] [URL|Pfad]...\n")));
        for (const char *option : {"--add", "--editor", "--help", "--version"})
            QVERIFY2(help.contains(QLatin1String(option)), option);
        QVERIFY(help.endsWith(QLatin1Char('\n')));
        QCOMPARE(CommandLine::versionText(), QStringLiteral("Zandrit 1.0.0 (Build 1)\n"));
        QVERIFY(CommandLine::parse({QStringLiteral("-x")}, QString())
                    .error.endsWith(QStringLiteral("Aufruf: zandrit [--add] [--] [URL|Pfad]...")));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
