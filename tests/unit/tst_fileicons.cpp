// The icon of a terminal program, as a terminal entry shows it: the terminal's own application
// icon found through its desktop entry (also behind the x-terminal-emulator link), else the
// theme's terminal icon. Real files, links and desktop entries in a temporary HOME.

#include "core/iconcache.h"
#include "platform/fileicons.h"

#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QTest>
#include <cstdio>

namespace {

QImage drawn(const QIcon &icon)
{
    return IconCache::bitmap(icon, 32);
}

QImage theme(const QString &name)
{
    return drawn(QIcon::fromTheme(name));
}

const QByteArray appEntry = "[Desktop Entry]\nType=Application\nName=App\nExec=true\n";

// A theme "ZandritTest" below `home`'s data folder, put first for the life of the object, with
// its own 16 px pictures; the theme that was set comes back at the end.
class TestTheme
{
public:
    explicit TestTheme(const TestHome &home)
        : m_folder(home.dataHome() + QStringLiteral("/icons/ZandritTest"))
        , m_searchPaths(QIcon::themeSearchPaths())
        , m_name(QIcon::themeName())
    {
        TestHome::writeFile(m_folder + QStringLiteral("/index.theme"),
                            "[Icon Theme]\nName=ZandritTest\nInherits=" + m_name.toUtf8()
                                + "\nDirectories=16x16/apps\n\n[16x16/apps]\nSize=16\n"
                                  "Type=Fixed\n");
        QVERIFY(QDir().mkpath(m_folder + QStringLiteral("/16x16/apps")));
    }
    ~TestTheme()
    {
        QIcon::setThemeName(m_name);
        QIcon::setThemeSearchPaths(m_searchPaths);
    }

    void use()
    {
        QIcon::setThemeSearchPaths(QStringList{QFileInfo(m_folder).path()} + m_searchPaths);
        QIcon::setThemeName(QStringLiteral("ZandritTest"));
    }

    // Installs the picture `name` of one colour.
    void install(const QString &name, Qt::GlobalColor colour)
    {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(colour);
        QVERIFY(image.save(m_folder + QStringLiteral("/16x16/apps/") + name + ".png"));
    }

private:
    QString m_folder;
    QStringList m_searchPaths;
    QString m_name;
};

} // namespace

class TestFileIcons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        FileIcons::shared();
        QVERIFY(!QIcon::fromTheme(QStringLiteral("utilities-terminal")).isNull());
    }

    void terminalProgram_data()
    {
        QTest::addColumn<QString>("program"); // the executable's name in the bin folder
        QTest::addColumn<QString>("link");    // a link to it, which is asked for; empty: none
        QTest::addColumn<QString>("entry");   // Exec line of a desktop entry; empty: none
        QTest::addColumn<QString>("shows");   // "own" (the entry's picture) or a theme icon
        // The desktop entry's file in the applications folder.
        QTest::addColumn<QString>("entryFile");

        QTest::newRow("x-terminal-emulator leading to a terminal with an entry")
            << "zandrit-term"
            << "x-terminal-emulator"
            << "zandrit-term --login %U"
            << "own"
            << "term.desktop";
        QTest::newRow("x-terminal-emulator leading to a terminal's wrapper")
            << "zandrit-term.wrapper"
            << "x-terminal-emulator"
            << "zandrit-term"
            << "own"
            << "term.desktop";
        QTest::newRow("x-terminal-emulator leading to a terminal without an entry")
            << "zandrit-term"
            << "x-terminal-emulator" << QString() << "utilities-terminal"
            << "term.desktop";
        QTest::newRow("a known terminal with an entry naming it by path")
            << "foot" << QString() << "@BIN@/foot"
            << "own"
            << "term.desktop";
        QTest::newRow("a known terminal without an entry")
            << "st" << QString() << QString() << "utilities-terminal"
            << "term.desktop";
        QTest::newRow("a link named like a terminal")
            << "zandrit-term"
            << "kitty" << QString() << "utilities-terminal"
            << "term.desktop";
        // Entries are found by the name's ending, in either case, also in subfolders; a file
        // whose name only holds the ending is none.
        QTest::newRow("an entry's name in capitals") << "foot" << QString() << "@BIN@/foot"
                                                     << "own"
                                                     << "Term.DESKTOP";
        QTest::newRow("an entry in a subfolder") << "foot" << QString() << "@BIN@/foot"
                                                 << "own"
                                                 << "vendor/term.desktop";
        QTest::newRow("a copy of an entry that is none") << "foot" << QString() << "@BIN@/foot"
                                                         << "utilities-terminal"
                                                         << "term.desktop.bak";
    }

    void terminalProgram()
    {
        QFETCH(QString, program);
        QFETCH(QString, link);
        QFETCH(QString, entry);
        QFETCH(QString, shows);
        QFETCH(QString, entryFile);
        TestHome home;
        const QString bin = home.home() + QStringLiteral("/bin/");
        TestHome::writeFile(bin + program, "#!/bin/sh\n");
        QFile::setPermissions(bin + program,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QString asked = bin + program;
        if (!link.isEmpty()) {
            QVERIFY(QFile::link(asked, bin + link));
            asked = bin + link;
        }
        const QString picture = home.home() + QStringLiteral("/term.png");
        QImage red(16, 16, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(picture));
        if (!entry.isEmpty()) {
            entry.replace(QStringLiteral("@BIN@"), bin.chopped(1));
            TestHome::writeFile(home.dataHome() + QStringLiteral("/applications/") + entryFile,
                                "[Desktop Entry]\nType=Application\nName=Term\nExec="
                                    + entry.toUtf8() + "\nIcon=" + picture.toUtf8() + "\n");
        }

        const QImage image = drawn(FileIcons::createDefault()->icon(asked));
        if (shows == QLatin1String("own")) {
            QCOMPARE(QColor(image.pixel(16, 16)), QColor(Qt::red));
        } else {
            QCOMPARE(image, theme(shows));
        }
    }

    // Other programs and files keep the icon of their type.
    void notATerminal_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("executable");

        QTest::newRow("another program") << "zandrit-tool" << true;
        QTest::newRow("a terminal's name, not executable") << "xterm" << false;
    }

    void notATerminal()
    {
        QFETCH(QString, name);
        QFETCH(bool, executable);
        TestHome home;
        const QString path = home.home() + QStringLiteral("/bin/") + name;
        TestHome::writeFile(path, "#!/bin/sh\n");
        if (executable)
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(drawn(FileIcons::createDefault()->icon(path))
                != theme(QStringLiteral("utilities-terminal")));
    }

    // A path that changes between two requests in one turn of the event loop shows what is
    // there at the second one (the file icons keep what they read within a turn).
    void changeInOneTurn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("before"); // "/" for a folder
        QTest::addColumn<QByteArray>("after");  // "/" for a folder; "-" for nothing
        QTest::addColumn<bool>("replaced");     // the new file is renamed over the old one
        QTest::addColumn<QString>("themeIcon");

        QTest::newRow("desktop entry with another Icon")
            << "app.desktop" << appEntry + "Icon=utilities-terminal\n"
            << appEntry + "Icon=folder\n" << false << "folder";
        // The same size, put in place by a rename as editors save.
        QTest::newRow("desktop entry replaced, same size")
            << "app.desktop" << appEntry + "Icon=utilities-terminal\n"
            << appEntry + "Icon=user-trash\n#234567\n" << true << "user-trash";
        QTest::newRow("desktop entry loses its Icon")
            << "app.desktop" << appEntry + "Icon=utilities-terminal\n" << appEntry << false
            << "application-x-executable";
        QTest::newRow("desktop entry no longer an entry")
            << "app.desktop" << appEntry + "Icon=utilities-terminal\n" << QByteArray("x") << false
            << "application-x-executable";
        QTest::newRow("file replaced by a folder")
            << "a.txt" << QByteArray("x") << QByteArray("/") << false << "folder";
        QTest::newRow("desktop entry replaced by a folder")
            << "app.desktop" << appEntry + "Icon=utilities-terminal\n" << QByteArray("/") << false
            << "folder";
        QTest::newRow("folder replaced by a file")
            << "a.txt" << QByteArray("/") << QByteArray("x") << false << "text-x-generic";
    }

    void changeInOneTurn()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(bool, replaced);
        QFETCH(QString, themeIcon);
        TestHome home;
        const QString path = home.home() + u'/' + name;
        const auto make = [&](const QByteArray &content) {
            if (content == "/") {
                QVERIFY(QFile::remove(path));
                QVERIFY(QDir().mkpath(path));
            } else if (replaced) {
                TestHome::writeFile(path + ".new", content);
                QVERIFY(::rename(QFile::encodeName(path + ".new"), QFile::encodeName(path)) == 0);
            } else {
                if (QFileInfo(path).isDir())
                    QVERIFY(QDir(path).removeRecursively());
                TestHome::writeFile(path, content);
            }
        };
        if (before == "/")
            QVERIFY(QDir().mkpath(path));
        else
            TestHome::writeFile(path, before);
        const QImage first = drawn(FileIcons::shared().icon(path));
        make(after);
        QVERIFY(drawn(FileIcons::shared().icon(path)) != first);
        QCOMPARE(drawn(FileIcons::shared().icon(path)), theme(themeIcon));
    }

    // A theme set within a turn is used at once: for a name that the theme before had too, and
    // for one that only the new theme has.
    void themeChangeInOneTurn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("before"); // the theme icon shown before

        QTest::newRow("name in both themes") << "utilities-terminal" << "utilities-terminal";
        QTest::newRow("name only in the new theme")
            << "zandrit-new-theme-only" << "application-x-executable";
    }

    void themeChangeInOneTurn()
    {
        QFETCH(QString, name);
        QFETCH(QString, before);
        TestHome home;
        TestTheme testTheme(home);
        testTheme.install(name, Qt::red);
        const QString path = home.home() + QStringLiteral("/app.desktop");
        TestHome::writeFile(path, appEntry + "Icon=" + name.toUtf8() + "\n");
        QCOMPARE(drawn(FileIcons::shared().icon(path)), theme(before));
        testTheme.use();
        QCOMPARE(QColor(drawn(FileIcons::shared().icon(path)).pixel(16, 16)), QColor(Qt::red));
    }

    // An icon installed into the theme after a name was not found is found from the next turn
    // of the event loop on.
    void installedIconFoundNextTurn()
    {
        TestHome home;
        TestTheme testTheme(home);
        testTheme.use();
        const QString path = home.home() + QStringLiteral("/app.desktop");
        TestHome::writeFile(path, appEntry + "Icon=zandrit-installed-later\n");
        QCOMPARE(drawn(FileIcons::shared().icon(path)),
                 theme(QStringLiteral("application-x-executable")));
        testTheme.install(QStringLiteral("zandrit-installed-later"), Qt::blue);
        QCoreApplication::processEvents();
        QCOMPARE(QColor(drawn(FileIcons::shared().icon(path)).pixel(16, 16)), QColor(Qt::blue));
    }

    // The type of a file comes from its name and, where the name does not tell, its content,
    // as the MIME database says for the path.
    void typeOfFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // "/" for a folder

        QTest::newRow("text by name") << "a.txt" << QByteArray("x");
        QTest::newRow("script without extension") << "run" << QByteArray("#!/bin/sh\necho\n");
        QTest::newRow("PNG by content") << "picture" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        QTest::newRow("gzip by content") << "packed" << QByteArray("\x1f\x8b\x08\0", 4);
        QTest::newRow("empty file") << "empty" << QByteArray();
        QTest::newRow("name and content differ") << "a.pdf" << QByteArray("plain words\n");
        QTest::newRow("folder") << "folder" << QByteArray("/");
        QTest::newRow("folder named like a file") << "b.txt" << QByteArray("/");
    }

    void typeOfFile()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        TestHome home;
        const QString path = home.home() + u'/' + name;
        if (content == "/")
            QVERIFY(QDir().mkpath(path));
        else
            TestHome::writeFile(path, content);
        const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
        QIcon expected;
        for (const QString &icon : {type.iconName(), type.genericIconName()}) {
            if (expected.isNull() && QIcon::hasThemeIcon(icon))
                expected = QIcon::fromTheme(icon);
        }
        QVERIFY(!expected.isNull());
        QCOMPARE(drawn(FileIcons::shared().icon(path)), drawn(expected));
        const std::optional<QIcon> present = FileIcons::shared().presentIcon(path);
        QVERIFY(present);
        QCOMPARE(drawn(*present), drawn(expected));
    }

    // Nothing at the path, or a link that leads nowhere: no icon is present.
    void nothingPresent()
    {
        TestHome home;
        const QString link = home.home() + QStringLiteral("/dangling.txt");
        QVERIFY(QDir().mkpath(home.home()));
        QVERIFY(QFile::link(home.home() + QStringLiteral("/gone"), link));
        QVERIFY(!FileIcons::shared().presentIcon(link));
        QVERIFY(!FileIcons::shared().presentIcon(home.home() + QStringLiteral("/none.txt")));
        QVERIFY(!FileIcons::shared().presentIcon(QString()));
    }
};

QTEST_MAIN(TestFileIcons)
#include "tst_fileicons.moc"
