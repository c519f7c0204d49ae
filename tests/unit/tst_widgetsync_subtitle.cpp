// The second tile line of each kind of entry, against real folders in a temporary HOME.

#include "core/widgetsync.h"

#include "support/testhome.h"

#include <QDir>
#include <QTest>

// Registering LaunchKind as a metatype lets addColumn and QFETCH carry the enum through the data
// table.
Q_DECLARE_METATYPE(LaunchKind)

namespace {

// "$HOME" in a table's text stands for the test's home folder, "$TMP" for a folder beside it.
QString expand(QString text, const TestHome &home)
{
    // Since "$HOME" is replaced as plain text, "$HOMEr" becomes the home path plus "r", the
    // sibling folder made in the test, and "/mnt$HOME" becomes "/mnt" followed by the home path.
    return text.replace(QStringLiteral("$HOME"), home.home())
        .replace(QStringLiteral("$TMP"), home.tempDir());
}

} // namespace

class TestWidgetSyncSubtitle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row holds the kind, command, working folder, file path and expected subtitle. All paths
    // and expectations keep their placeholders until the test expands them against a fresh home.
    void subtitle_data()
    {
        QTest::addColumn<LaunchKind>("kind");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("workingDirectory");
        QTest::addColumn<QString>("filePath");
        QTest::addColumn<QString>("subtitle");

        // Terminal rows leave the file path empty, so only the command and the working folder can
        // produce the subtitle.
        const auto terminal = [](const char *tag, const QString &command, const QString &folder,
                                 const QString &subtitle) {
            QTest::newRow(tag) << LaunchKind::Terminal << command << folder << QString()
                               << subtitle;
        };
        // File rows give a command "ls" and a folder "/x" that never appear in any expectation,
        // which shows the path alone decides.
        const auto file = [](const char *tag, const QString &path, const QString &subtitle) {
            QTest::newRow(tag) << LaunchKind::File << QStringLiteral("ls") << QStringLiteral("/x")
                               << path << subtitle;
        };
        // Rows expecting this null string expect an empty subtitle.
        const QString none;
        const QString site = QStringLiteral("$HOME/dev/site");

        // An application row gets no subtitle even though its command and both paths are set.
        QTest::newRow("application")
            << LaunchKind::Application << QStringLiteral("ls") << site << site << none;

        terminal("one line", QStringLiteral("npm start"), site, QStringLiteral("npm start"));
        terminal("empty first line", QStringLiteral("\nnpm start"), site,
                 QStringLiteral("npm start"));
        terminal("second line left out", QStringLiteral("make\nmake install"), none,
                 QStringLiteral("make"));
        // Leading empty lines are skipped, so "\r\n\r\nmake\r\nrun" yields "make".
        terminal("CR LF", QStringLiteral("\r\n\r\nmake\r\nrun"), none, QStringLiteral("make"));
        terminal("CR", QStringLiteral("\ra\rb"), none, QStringLiteral("a"));
        terminal("VT", QStringLiteral("\va\vb"), none, QStringLiteral("a"));
        terminal("FF", QStringLiteral("\fa\fb"), none, QStringLiteral("a"));
        terminal("NEL", QStringLiteral("\u0085a\u0085b"), none, QStringLiteral("a"));
        terminal("line separator", QStringLiteral("\u2028a\u2028b"), none, QStringLiteral("a"));
        terminal("paragraph separator", QStringLiteral("\u2029a\u2029b"), none,
                 QStringLiteral("a"));
        terminal("blanks kept", QStringLiteral("  npm start\t \nx"), none,
                 QStringLiteral("  npm start\t "));
        // A line of only blanks is not empty, so "   " wins over the later command and over the
        // folder.
        terminal("blanks alone count", QStringLiteral("\n   \nnpm start"), site,
                 QStringLiteral("   "));
        terminal("tab is no line break", QStringLiteral("a\tb"), none, QStringLiteral("a\tb"));
        // With no usable command line, the working folder is shown, with the home prefix written
        // as "~".
        terminal("empty command, home folder below", QString(), site, QStringLiteral("~/dev/site"));
        terminal("only line breaks, home folder", QStringLiteral("\n\r\n\u2028"),
                 QStringLiteral("$HOME"), QStringLiteral("~"));
        terminal("home with trailing slash", QString(), QStringLiteral("$HOME/"),
                 QStringLiteral("~/"));
        // The home prefix counts only when a separator or the path's end follows it.
        terminal("name that only starts like home", QString(), QStringLiteral("$HOMEr/dev"),
                 QStringLiteral("$HOMEr/dev"));
        terminal("home not at the start", QString(), QStringLiteral("/mnt$HOME"),
                 QStringLiteral("/mnt$HOME"));
        terminal("other folder", QString(), QStringLiteral("/srv/www"), QStringLiteral("/srv/www"));
        terminal("tilde kept", QString(), QStringLiteral("~/dev"), QStringLiteral("~/dev"));
        terminal("no command, no folder", QString(), QString(), none);

        // For an existing folder these rows expect its parent path, with home shortened to "~".
        file("folder below home", site, QStringLiteral("~/dev"));
        file("folder with trailing slash", site + QLatin1Char('/'), QStringLiteral("~/dev"));
        file("folder in home", QStringLiteral("$HOME/dev"), QStringLiteral("~"));
        file("folder elsewhere", QStringLiteral("$TMP/work/site"), QStringLiteral("$TMP/work"));
        file("folder beside home", QStringLiteral("$HOMEr/site"), QStringLiteral("$HOMEr"));
        // For a file, or a path that does not exist, these rows expect only the name of the parent
        // folder. A parent that is the root shows as "/".
        file("file", QStringLiteral("$HOME/Documents/plan.pdf"), QStringLiteral("Documents"));
        file("missing file", QStringLiteral("$HOME/Archiv/alt.txt"), QStringLiteral("Archiv"));
        file("missing folder", QStringLiteral("$HOME/Archiv/alt/"), QStringLiteral("Archiv"));
        file("tilde not expanded", QStringLiteral("~/dev/site"), QStringLiteral("dev"));
        file("file in the root", QStringLiteral("/plan.pdf"), QStringLiteral("/"));
        file("empty path", QString(), none);
    }

    void subtitle()
    {
        QFETCH(LaunchKind, kind);
        QFETCH(QString, command);
        QFETCH(QString, workingDirectory);
        QFETCH(QString, filePath);
        QFETCH(QString, subtitle);

        // The folders here are made for every row. "Archiv" is never created, so the missing rows
        // point at paths that are really absent.
        TestHome home;
        QVERIFY(QDir().mkpath(home.home() + QStringLiteral("/dev/site")));
        QVERIFY(QDir().mkpath(home.home() + QStringLiteral("r/site")));
        QVERIFY(QDir().mkpath(home.tempDir() + QStringLiteral("/work/site")));
        TestHome::writeFile(home.home() + QStringLiteral("/Documents/plan.pdf"), "%PDF");
        // Tilde paths are taken as they are; one that resolved would be the wrong folder.
        QVERIFY(!QFileInfo::exists(QStringLiteral("~/dev/site")));

        LaunchItem item;
        item.kind = kind;
        item.command = command;
        item.workingDirectory = expand(workingDirectory, home);
        item.filePath = expand(filePath, home);
        // The expectation is expanded against the same home as the item, so "$TMP/work" compares
        // with the real temporary path.
        QCOMPARE(WidgetSync::detail::subtitle(item), expand(subtitle, home));
    }
};

// The test needs no GUI application, so it runs under a core application only.
QTEST_GUILESS_MAIN(TestWidgetSyncSubtitle)
#include "tst_widgetsync_subtitle.moc"
