// The arguments of the program: which are URLs, which are paths, and the file manager's option.

#include "app/commandline.h"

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
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
