// The real zandrit program in a real X server with a real tray host (trayer): its icon docks,
// the menu opens on a click and is photographed, a row launches its entry, the edit item opens
// one editor window, and quitting ends the process with status 0. Starting Zandrit again
// without arguments opens the editor, as does the first start where no tray host shows the
// menu, and --editor.

#include "buildsettings.h"
#include "support/traysession.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QTest>

// GIO names a member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#pragma pop_macro("signals")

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
        QCOMPARE(arguments.size(), 4);
        QCOMPARE(arguments.mid(0, 3),
                 (QStringList{QStringLiteral("-T"), QStringLiteral("Konsole & Log"),
                              QStringLiteral("-e")}));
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
            QTRY_COMPARE_WITH_TIMEOUT(zandrit.editors().size(), 1, 30000);
            QTRY_VERIFY(zandrit.menuWindow().isEmpty());
        }
        const QRect rect = geometry(zandrit.editors().value(0));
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

    // A start without arguments while Zandrit runs (as a desktop's application menu or dock
    // starts it) opens the editor; again, it raises the same one window. The first start
    // itself, with the menu in the tray, opens no window.
    void startingAgainOpensTheEditor()
    {
        TrayZandrit zandrit;
        zandrit.start();
        QVERIFY(!zandrit.waitForTrayIcon().isEmpty());
        QVERIFY(zandrit.editors().isEmpty());
        for (int round = 0; round < 2; ++round) {
            QProcess again;
            again.setProcessChannelMode(QProcess::ForwardedChannels);
            again.start(zandrit.process().program(), {});
            QVERIFY(again.waitForFinished(20000));
            QCOMPARE(again.exitStatus(), QProcess::NormalExit);
            QCOMPARE(again.exitCode(), 0);
            QTRY_COMPARE_WITH_TIMEOUT(zandrit.editors().size(), 1, 30000);
        }
        QCOMPARE(geometry(zandrit.editors().value(0)).size(), QSize(760, 480));
    }

    // --editor opens the editor also when it starts Zandrit, the tray host notwithstanding.
    void editorOptionOpensTheEditor()
    {
        TrayZandrit zandrit;
        zandrit.start({QStringLiteral("--editor")});
        QTRY_COMPARE_WITH_TIMEOUT(zandrit.editors().size(), 1, 30000);
        QVERIFY(!zandrit.waitForTrayIcon().isEmpty());
    }

    // The installed desktop entry offers the editor and the all-entries card as actions, named
    // as the tray menu and the card name them. Started the way the desktop starts them (GIO,
    // as GNOME's dash and menus do), they open the editor and the card in the running Zandrit.
    void desktopActions()
    {
        const QString prefix = QDir::homePath() + QStringLiteral("/prefix");
        QProcess install;
        install.setProcessChannelMode(QProcess::ForwardedChannels);
        install.start(QStringLiteral("cmake"),
                      {QStringLiteral("--install"), qEnvironmentVariable("ZANDRIT_BINARY_DIR"),
                       QStringLiteral("--prefix"), prefix});
        QVERIFY(install.waitForFinished(60000));
        QCOMPARE(install.exitCode(), 0);
        const QString entry = prefix + QStringLiteral("/share/applications/")
                              + QLatin1String(BuildSettings::appId) + QStringLiteral(".desktop");
        const QString validation =
            output(QStringLiteral("desktop-file-validate"), {entry}).trimmed();
        QVERIFY2(validation.isEmpty(), qPrintable(validation));

        GDesktopAppInfo *info =
            g_desktop_app_info_new_from_filename(QFile::encodeName(entry).constData());
        QVERIFY(info);
        QStringList actions;
        QStringList names;
        for (const gchar *const *action = g_desktop_app_info_list_actions(info); *action;
             ++action) {
            actions << QString::fromUtf8(*action);
            gchar *name = g_desktop_app_info_get_action_name(info, *action);
            names << QString::fromUtf8(name);
            g_free(name);
        }
        QCOMPARE(actions, (QStringList{QStringLiteral("editor"), QStringLiteral("all-entries")}));
        QCOMPARE(names, (QStringList{QStringLiteral("Einträge bearbeiten …"),
                                     QStringLiteral("Alle Einträge")}));

        TrayZandrit zandrit;
        zandrit.start();
        QVERIFY(!zandrit.waitForTrayIcon().isEmpty());
        QVERIFY(zandrit.editors().isEmpty());
        g_desktop_app_info_launch_action(info, "editor", nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(zandrit.editors().size(), 1, 30000);

        // The card: the window of its own size, at the pointer.
        const auto card = [&zandrit] {
            for (const QString &window : visibleWindows(zandrit.pid())) {
                if (geometry(window).size() == QSize(340, 460))
                    return window;
            }
            return QString();
        };
        QVERIFY(card().isEmpty());
        g_desktop_app_info_launch_action(info, "all-entries", nullptr);
        QVERIFY(!waitFor(card, 30000).isEmpty());
        g_object_unref(info);
    }

    // Started before any tray host, zandrit opens the editor (nothing else would show it) and
    // keeps running; it docks once a tray host appears.
    void trayHostAppearsLater()
    {
        m_trayHost.stop();
        TrayZandrit zandrit;
        zandrit.start();
        QTRY_COMPARE_WITH_TIMEOUT(zandrit.editors().size(), 1, 30000);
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
