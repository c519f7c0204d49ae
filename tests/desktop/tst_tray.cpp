// The real zandrit program in a real X server with a real tray host (trayer): its icon docks,
// the menu opens on a click and is photographed, a row launches its entry, the edit item opens
// one editor window, and quitting ends the process with status 0.

#include "core/storefile.h"
#include "support/testhome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QTest>
#include <functional>

namespace {

// Runs a helper program to its end and gives its standard output.
QString output(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void xdotool(const QStringList &arguments)
{
    output(QStringLiteral("xdotool"), arguments);
}

// The ids of the visible windows of the process `pid`.
QStringList visibleWindows(qint64 pid)
{
    return output(QStringLiteral("xdotool"),
                  {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                   QStringLiteral("--pid"), QString::number(pid)})
        .split(u'\n', Qt::SkipEmptyParts);
}

QRect geometry(const QString &window)
{
    QHash<QString, int> values;
    const QString text = output(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"),
                                                            QStringLiteral("--shell"), window});
    for (const QString &line : text.split(u'\n')) {
        const qsizetype equals = line.indexOf(u'=');
        values.insert(line.left(equals), line.mid(equals + 1).toInt());
    }
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                 values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
}

// Polls `probe` until it gives a non-empty text or `timeoutMs` pass; gives the last answer.
QString waitFor(const std::function<QString()> &probe, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QString answer = probe();
    while (answer.isEmpty() && !deadline.hasExpired()) {
        QTest::qWait(50);
        answer = probe();
    }
    return answer;
}

// The tray host: trayer in a strip at the top right of the screen.
class TrayHost
{
public:
    ~TrayHost() { stop(); }

    void start()
    {
        m_process.start(QStringLiteral("trayer"),
                        {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                         QStringLiteral("right"), QStringLiteral("--widthtype"),
                         QStringLiteral("request"), QStringLiteral("--height"),
                         QStringLiteral("24")});
        QVERIFY2(m_process.waitForStarted(), "trayer does not start");
        QTRY_VERIFY_WITH_TIMEOUT(!visibleWindows(m_process.processId()).isEmpty(), 10000);
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
};

// A temporary HOME with a store, a fake terminal that records how it was started, and the
// zandrit program running in it.
class Zandrit
{
public:
    Zandrit()
    {
        m_record = m_home.path() + QStringLiteral("/terminal-record");
        // The fake terminal keeps its arguments and the script it was asked to run.
        TestHome::writeFile(terminalPath(),
                            "#!/bin/sh\n"
                            "for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done"
                            " > \"$ZANDRIT_TERMINAL_RECORD.tmp\"\n"
                            "[ -f \"$2\" ] && cp \"$2\" \"$ZANDRIT_TERMINAL_RECORD.script\"\n"
                            "mv \"$ZANDRIT_TERMINAL_RECORD.tmp\" \"$ZANDRIT_TERMINAL_RECORD\"\n");
        QFile::setPermissions(terminalPath(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    ~Zandrit()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QString terminalPath() const { return m_home.home() + QStringLiteral("/bin/xterm"); }
    QString record() const { return m_record; }
    QProcess &process() { return m_process; }
    qint64 pid() const { return m_process.processId(); }

    void writeStore(const QList<ItemGroup> &groups, const QList<LaunchItem> &items)
    {
        TestHome::writeFile(m_home.dataHome() + QStringLiteral("/Zandrit/items.json"),
                            StoreFile::encode(groups, items));
    }

    void start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZANDRIT_TERMINAL_RECORD"), m_record);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(qEnvironmentVariable("ZANDRIT_BINARY_DIR")
                        + QStringLiteral("/src/app/zandrit"));
        QVERIFY2(m_process.waitForStarted(), "zandrit does not start");
    }

    // The window of the tray icon, docked in the tray host's strip at the top of the screen;
    // empty when it does not appear.
    QString waitForTrayIcon()
    {
        return waitFor([this] { return trayIcon(); }, 15000);
    }

    QString trayIcon()
    {
        for (const QString &window : visibleWindows(pid())) {
            const QRect rect = geometry(window);
            if (rect.top() < 24 && rect.height() <= 24)
                return window;
        }
        return {};
    }

    // Clicks the tray icon and waits for the menu; returns the menu's window (empty when it
    // does not open). A click that comes while the icon is still being docked goes unseen, so
    // it is repeated a few times.
    QString openMenu()
    {
        const QString icon = waitForTrayIcon();
        if (icon.isEmpty())
            return {};
        const QRect rect = geometry(icon);
        QString menu;
        for (int attempt = 0; attempt < 5 && menu.isEmpty(); ++attempt) {
            xdotool({QStringLiteral("mousemove"), QString::number(rect.center().x()),
                     QString::number(rect.center().y()), QStringLiteral("click"),
                     QStringLiteral("1")});
            menu = waitFor([this] { return menuWindow(); }, 2000);
        }
        return menu;
    }

    // The open menu: a pop-up window (one the window manager leaves alone) of fair size.
    QString menuWindow()
    {
        for (const QString &window : visibleWindows(pid())) {
            const QString info =
                output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
            if (info.contains(QLatin1String("Override Redirect State: yes"))
                && geometry(window).height() > 100)
                return window;
        }
        return {};
    }

    // Waits for the process to end by itself.
    void waitForExit()
    {
        QVERIFY2(m_process.waitForFinished(10000), "zandrit did not quit");
        QCOMPARE(m_process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_process.exitCode(), 0);
    }

private:
    TestHome m_home;
    QString m_record;
    QProcess m_process;
};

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
        Zandrit zandrit;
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
        Zandrit zandrit;
        zandrit.start();
        const auto editors = [&] {
            return output(QStringLiteral("xdotool"),
                          {QStringLiteral("search"), QStringLiteral("--all"),
                           QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                           QString::number(zandrit.pid()), QStringLiteral("--name"),
                           QStringLiteral("^Aufrufe bearbeiten$")})
                .split(u'\n', Qt::SkipEmptyParts);
        };
        for (int round = 0; round < 2; ++round) {
            QVERIFY(!zandrit.openMenu().isEmpty());
            xdotool({QStringLiteral("key"), QStringLiteral("ctrl+comma")});
            QTRY_COMPARE_WITH_TIMEOUT(editors().size(), 1, 10000);
            QTRY_VERIFY(zandrit.menuWindow().isEmpty());
        }
        const QRect rect = geometry(editors().first());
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
        Zandrit zandrit;
        zandrit.start();
        QVERIFY(!zandrit.openMenu().isEmpty());
        xdotool(QStringList{QStringLiteral("key")} + keys);
        zandrit.waitForExit();
    }

    // Started before any tray host, zandrit keeps running and docks once one appears.
    void trayHostAppearsLater()
    {
        m_trayHost.stop();
        Zandrit zandrit;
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
