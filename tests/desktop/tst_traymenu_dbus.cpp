// The tray menu as a desktop panel gets it over D-Bus: this process stands in for the panel's
// StatusNotifierWatcher on the session bus, the real zandrit program registers its tray item
// there, and the menu is read back with com.canonical.dbusmenu's AboutToShow and GetLayout, the
// way KDE, GNOME's AppIndicator extension and most panels read it. A click sent as an Event
// launches a row. A change of the entries tells the panel nothing until it asks for the menu
// again, and then once, not once per item.

#include "buildsettings.h"
#include "core/storefile.h"
#include "support/testhome.h"
#include "support/traymenubus.h"
#include "support/zandritprogram.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace {

ItemGroup group(const QString &name)
{
    ItemGroup group;
    group.name = name;
    return group;
}

LaunchItem fileEntry(const QString &name, const ItemGroup &in)
{
    LaunchItem item;
    item.name = name;
    item.kind = LaunchKind::File;
    item.filePath = QStringLiteral("/no/such/") + name;
    item.groupID = in.id;
    return item;
}

} // namespace

class TestTrayMenuDBus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_watcher.registerOnBus(), "needs the desktop lane's bus"); }

    void cleanup()
    {
        if (m_zandrit.state() != QProcess::NotRunning) {
            m_zandrit.kill();
            m_zandrit.waitForFinished(5000);
        }
    }

    // Every group keeps its heading, names show as they are written, and sections are apart.
    void groupHeadingsAndNames()
    {
        const ItemGroup project = group(QStringLiteral("my_project"));
        const ItemGroup lab = group(QStringLiteral("R&D & Co"));
        const ItemGroup empty = group(QStringLiteral("Leer"));
        LaunchItem shell;
        shell.name = QStringLiteral("Shell_1 & 2");
        shell.terminalAppPath = terminalPath();
        shell.command = QStringLiteral("echo zandrit-dbusmenu");
        writeStore({project, empty, lab}, {shell, fileEntry(QStringLiteral("Web & Docs"), project),
                                           fileEntry(QStringLiteral("a_b__c"), project),
                                           fileEntry(QStringLiteral("&Lab"), lab)});
        const MenuNode menu = startAndReadMenu();

        QCOMPARE(TrayMenuBus::describe(menu), (QStringList{
                                                  QStringLiteral("Shell_1 & 2"),
                                                  QStringLiteral("---"),
                                                  QStringLiteral("(my_project)"),
                                                  QStringLiteral("Web & Docs"),
                                                  QStringLiteral("a_b__c"),
                                                  QStringLiteral("---"),
                                                  QStringLiteral("(R&D & Co)"),
                                                  QStringLiteral("&Lab"),
                                                  QStringLiteral("---"),
                                                  QStringLiteral("Einträge bearbeiten …"),
                                                  QStringLiteral("[ ] Beim Anmelden starten"),
                                                  QStringLiteral("---"),
                                                  QStringLiteral("Über Zandrit"),
                                                  QStringLiteral("Beenden"),
                                              }));
        // The labels as the panel receives them: underscores doubled, "&" plain text.
        QCOMPARE(TrayMenuBus::rawLabel(menu, QStringLiteral("my_project")),
                 QStringLiteral("my__project"));
        QCOMPARE(TrayMenuBus::rawLabel(menu, QStringLiteral("a_b__c")),
                 QStringLiteral("a__b____c"));
        QCOMPARE(TrayMenuBus::rawLabel(menu, QStringLiteral("R&D & Co")),
                 QStringLiteral("R_&D & Co"));

        // A click on a row launches its entry; the panel's click on a heading does nothing.
        QVERIFY(m_tray.click(TrayMenuBus::idOf(menu, QStringLiteral("my_project"))));
        QVERIFY(m_tray.click(TrayMenuBus::idOf(menu, QStringLiteral("Shell_1 & 2"))));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record()), 10000);
        QVERIFY(TestHome::readFile(record()).contains("zandrit-dbusmenu"));
        QCOMPARE(m_zandrit.state(), QProcess::Running);
    }

    // The login toggle, clicked from the panel, makes the autostart entry start the program
    // the user starts, `zandrit`.
    void loginToggleStartsTheProgram()
    {
        writeStore({}, {});
        const MenuNode menu = startAndReadMenu();
        const QString entry = qEnvironmentVariable("XDG_CONFIG_HOME")
                              + QStringLiteral("/autostart/") + QLatin1String(BuildSettings::appId)
                              + QStringLiteral(".desktop");
        QVERIFY(!QFile::exists(entry));
        QVERIFY(m_tray.click(TrayMenuBus::idOf(menu, QStringLiteral("Beim Anmelden starten"))));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(entry), 10000);
        const QString program = QFileInfo(ZandritProgram::program()).canonicalFilePath();
        QVERIFY2(
            TestHome::readFile(entry).contains("\nExec=\"" + QFile::encodeName(program) + "\"\n"),
            TestHome::readFile(entry).constData());
    }

    // An entry added while Zandrit runs sends the panel nothing; when the panel next asks for
    // the menu, the new row is there, announced in one or two layout updates whatever the
    // number of rows.
    void changeWaitsForThePanel()
    {
        const ItemGroup work = group(QStringLiteral("Arbeit"));
        QList<LaunchItem> items;
        for (int i = 0; i < 40; ++i)
            items.append(fileEntry(QStringLiteral("Eintrag %1").arg(i), work));
        writeStore({work}, items);
        const MenuNode before = startAndReadMenu();
        QCOMPARE(TrayMenuBus::describe(before).size(), 1 + 40 + 6);

        MenuUpdates updates;
        QVERIFY(updates.listen(m_tray));
        const QString added = QDir::homePath() + QStringLiteral("/Neu hinzu.txt");
        TestHome::writeFile(added, "x");
        QProcess second;
        second.start(ZandritProgram::program(), {added});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);
        // Saved and fed: the change has run its course.
        const QString feed = qEnvironmentVariable("XDG_DATA_HOME") + QLatin1Char('/')
                             + QLatin1String(BuildSettings::appGroup)
                             + QStringLiteral("/widget-data.json");
        QTRY_VERIFY_WITH_TIMEOUT(TestHome::readFile(feed).contains("Neu hinzu.txt"), 20000);
        updates.catchUp(m_tray);
        QCOMPARE(updates.layoutUpdates, 0);
        QCOMPARE(updates.propertyUpdates, 0);
        QCOMPARE(TrayMenuBus::describe(m_tray.readWithoutShowing()),
                 TrayMenuBus::describe(before));

        const QStringList shown = TrayMenuBus::describe(m_tray.read());
        // The new row comes first, ungrouped, with a divider before the group.
        QCOMPARE(shown.mid(0, 2), (QStringList{QStringLiteral("Neu hinzu.txt"), QStringLiteral("---")}));
        QCOMPARE(shown.mid(2), TrayMenuBus::describe(before));
        updates.catchUp(m_tray);
        QVERIFY2(updates.layoutUpdates >= 1 && updates.layoutUpdates <= 2,
                 qPrintable(QString::number(updates.layoutUpdates)));
        QCOMPARE(updates.propertyUpdates, 0);

        // Asked again without a change: nothing to tell.
        QCOMPARE(TrayMenuBus::describe(m_tray.read()), shown);
        const int layoutUpdates = updates.layoutUpdates;
        updates.catchUp(m_tray);
        QCOMPARE(updates.layoutUpdates, layoutUpdates);
    }

private:
    static QString terminalPath() { return QDir::homePath() + QStringLiteral("/bin/xterm"); }
    static QString record() { return QDir::homePath() + QStringLiteral("/terminal-record"); }

    void writeStore(const QList<ItemGroup> &groups, const QList<LaunchItem> &items)
    {
        TestHome::writeFile(qEnvironmentVariable("XDG_DATA_HOME")
                                + QStringLiteral("/Zandrit/items.json"),
                            StoreFile::encode(groups, items));
        // A terminal that keeps a copy of the script it is asked to run.
        TestHome::writeFile(terminalPath(), "#!/bin/sh\n"
                                            "for argument in \"$@\"; do\n"
                                            "    [ -f \"$argument\" ] && cp \"$argument\" '"
                                                + QFile::encodeName(record())
                                                + "'\n"
                                                  "done\n");
        QFile::setPermissions(terminalPath(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Starts zandrit, waits until its tray item has registered, and reads its whole menu.
    MenuNode startAndReadMenu()
    {
        m_watcher.items.clear();
        m_zandrit.setProcessChannelMode(QProcess::ForwardedChannels);
        m_zandrit.start(ZandritProgram::program());
        if (!m_zandrit.waitForStarted() || !m_tray.attach(m_watcher))
            return {};
        return m_tray.read();
    }

    WatcherStandIn m_watcher;
    TrayMenuBus m_tray;
    QProcess m_zandrit;
};

QTEST_GUILESS_MAIN(TestTrayMenuDBus)
#include "tst_traymenu_dbus.moc"
