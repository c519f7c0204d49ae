// The real zandrit program in a real X server with a real tray host (trayer): its icon docks,
// the menu opens on a click and is photographed, a row launches its entry, the edit item opens
// one editor window, and quitting ends the process with status 0.

#include "support/traysession.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QTest>

namespace {

using namespace TraySession;

ItemGroup group(const QString &name)
{
    ItemGroup group;
    group.name = name;
    return group;
}

} // namespace

class TestTray : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_trayHost.start(); }
    void cleanup() { m_trayHost.stop(); }

    // The menu as the tray host shows it, photographed; its first row then launches.
    void menuOpensAndLaunches()
    {
        TrayZandrit zandrit;
        const ItemGroup projects = group(QStringLiteral("Projekte & Co"));
        const ItemGroup empty = group(QStringLiteral("Leer"));
        LaunchItem shell;
        shell.name = QStringLiteral("Konsole & Log");
        shell.terminalAppPath = zandrit.terminalPath();
        shell.workingDirectory = QDir::tempPath();
        shell.command = QStringLiteral("echo zandrit-launched");
        LaunchItem notes;
        notes.name = QStringLiteral("Notizen");
        notes.kind = LaunchKind::File;
        notes.filePath = QDir::homePath();
        notes.groupID = projects.id;
        LaunchItem missing;
        missing.name = QStringLiteral("Fehlt");
        missing.kind = LaunchKind::File;
        missing.filePath = QStringLiteral("/no/such/file");
        missing.groupID = projects.id;
        zandrit.writeStore({empty, projects}, {shell, notes, missing});
        zandrit.start();

        QVERIFY(!zandrit.waitForTrayIcon().isEmpty());
        const QString menu = zandrit.openMenu();
        QVERIFY(!menu.isEmpty());
        const QRect rect = geometry(menu);
        QVERIFY2(rect.width() > 150 && rect.height() > 150, qPrintable(menu));
        const QString shot = qEnvironmentVariable("ZANDRIT_TEST_ARTIFACTS", QDir::tempPath())
                             + QStringLiteral("/tray-menu.png");
        QFile::remove(shot);
        QCOMPARE(output(QStringLiteral("import"),
                        {QStringLiteral("-window"), QStringLiteral("root"), shot}),
                 QString());
        QVERIFY(QFileInfo(shot).size() > 0);

        // The first row is the ungrouped terminal entry.
        xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(zandrit.record()), 10000);
        const QStringList arguments = QString::fromUtf8(TestHome::readFile(zandrit.record()))
                                          .split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(arguments.size(), 2);
        QCOMPARE(arguments.first(), QStringLiteral("-e"));
        const QByteArray script = TestHome::readFile(zandrit.record() + QStringLiteral(".script"));
        QVERIFY2(script.contains("\necho zandrit-launched\n"), script.constData());
        QTRY_VERIFY(zandrit.menuWindow().isEmpty());
        QCOMPARE(zandrit.process().state(), QProcess::Running);
    }

    // Ctrl+, while the menu is open opens the editor; again, it raises the same one window.
    void editShortcutOpensOneEditor()
    {
        TrayZandrit zandrit;
        zandrit.start();
        for (int round = 0; round < 2; ++round) {
            QVERIFY(!zandrit.openMenu().isEmpty());
            xdotool({QStringLiteral("key"), QStringLiteral("ctrl+comma")});
            QTRY_COMPARE_WITH_TIMEOUT(zandrit.editors().size(), 1, 10000);
            QTRY_VERIFY(zandrit.menuWindow().isEmpty());
        }
        const QRect rect = geometry(zandrit.editors().first());
        QCOMPARE(rect.size(), QSize(760, 480));
    }

    void quit_data()
    {
        QTest::addColumn<QStringList>("keys");
        // Up from no selection goes to the last item, "Beenden".
        QTest::newRow("menu item") << QStringList{QStringLiteral("Up"), QStringLiteral("Return")};
        QTest::newRow("shortcut") << QStringList{QStringLiteral("ctrl+q")};
    }

    // "Beenden" ends the process at once with status 0.
    void quit()
    {
        QFETCH(QStringList, keys);
        TrayZandrit zandrit;
        zandrit.start();
        QVERIFY(!zandrit.openMenu().isEmpty());
        xdotool(QStringList{QStringLiteral("key")} + keys);
        zandrit.waitForExit();
    }

    // Started before any tray host, zandrit keeps running and docks once one appears.
    void trayHostAppearsLater()
    {
        m_trayHost.stop();
        TrayZandrit zandrit;
        zandrit.start();
        QTest::qWait(1000);
        QCOMPARE(zandrit.process().state(), QProcess::Running);
        QVERIFY(zandrit.trayIcon().isEmpty());
        m_trayHost.start();
        QVERIFY(!zandrit.waitForTrayIcon().isEmpty());
        QVERIFY(!zandrit.openMenu().isEmpty());
    }

private:
    TrayHost m_trayHost;
};

QTEST_GUILESS_MAIN(TestTray)
#include "tst_tray.moc"
