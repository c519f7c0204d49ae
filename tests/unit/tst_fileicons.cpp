// The icon of a terminal program, as a terminal entry shows it: the terminal's own application
// icon found through its desktop entry (also behind the x-terminal-emulator link), else the
// theme's terminal icon. Real files, links and desktop entries in a temporary HOME.

#include "core/iconcache.h"
#include "platform/fileicons.h"

#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

QImage drawn(const QIcon &icon)
{
    return IconCache::bitmap(icon, 32);
}

QImage theme(const QString &name)
{
    return drawn(QIcon::fromTheme(name));
}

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
};

QTEST_MAIN(TestFileIcons)
#include "tst_fileicons.moc"
