// The running-applications monitor on the real store and feed writer, with running
// applications that the test launches and quits: which entries run, when the feed is rewritten
// and what it then says.

#include "core/runningmonitor.h"

#include "core/store.h"
#include "platform/fileicons.h"
#include "support/capturinglog.h"
#include "support/fakerunningapps.h"
#include "support/feedcontainer.h"
#include "support/recordingwidgetcenter.h"
#include "support/runningentries.h"
#include "support/testhome.h"
#include "support/testhotkeys.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

Q_DECLARE_METATYPE(LaunchItem)
Q_DECLARE_METATYPE(RunningApplication)

namespace {

using namespace std::chrono_literals;
using RunningEntries::application;
using RunningEntries::feedRunning;

constexpr auto settle = 300ms;

struct Services
{
    CapturingLog log;
    RecordingWidgetCenter center;
    TestHotKeys hotKeys;
    FakeRunningApps apps;
};

RunningApplication running(qint64 pid, const QString &id, const QString &path)
{
    RunningApplication app;
    app.processId = pid;
    app.bundleIdentifier = id;
    app.bundlePath = path;
    return app;
}

RunningApplication withId(const QString &id)
{
    return running(1000, id, QStringLiteral("/usr/bin/") + id);
}

RunningApplication atPath(const QString &path)
{
    return running(2000, QString(), path);
}

RunningApplication runningScript(const QString &interpreter, const QString &script)
{
    RunningApplication app = running(2500, QString(), interpreter);
    app.scriptPath = script;
    return app;
}

// A process started from a desktop entry that it does not name for sure.
RunningApplication entryLaunch(const QString &program, const QStringList &arguments,
                               const QString &launchIdentifier = {})
{
    RunningApplication app = running(3000, QString(), program);
    app.isEntryLaunch = true;
    app.launchIdentifier = launchIdentifier;
    app.arguments = arguments;
    return app;
}

// Puts `items` into the store (which writes the feed) and forgets that write.
void setItems(Services &services, const QList<LaunchItem> &items)
{
    Store::shared().setItems(items);
    services.center.kinds.clear();
}

// The services, the store holding `items`, and a started monitor.
struct Started : Services
{
    RunningMonitor monitor;

    explicit Started(const QList<LaunchItem> &items, std::chrono::milliseconds settleTime = settle)
        : monitor(settleTime)
    {
        setItems(*this, items);
        monitor.start();
    }
};

} // namespace

class TestRunningMonitor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FileIcons::shared(); }

    void isRunning_data()
    {
        QTest::addColumn<LaunchItem>("item");
        QTest::addColumn<QString>("identifier"); // of the entry's path; empty: none
        QTest::addColumn<RunningApplication>("running");
        QTest::addColumn<bool>("expected");

        const QString apps = QStringLiteral("/opt/isRunning/");
        QTest::newRow("identifier matches")
            << application("A", apps + "mail.desktop") << "mail" << withId("mail") << true;
        QTest::newRow("another identifier")
            << application("A", apps + "mail2.desktop") << "mail" << withId("chat") << false;
        QTest::newRow("with an identifier the path does not count")
            << application("A", apps + "mail3.desktop") << "mail" << atPath(apps + "mail3.desktop")
            << false;
        QTest::newRow("an application without identifier never matches one")
            << application("A", apps + "empty.desktop") << "" << running(1, "", "") << false;
        QTest::newRow("program at the same path")
            << application("A", apps + "bin/tool") << "" << atPath(apps + "bin/tool") << true;
        QTest::newRow("path with a parent-folder component")
            << application("A", apps + "lib/../bin/tool2") << "" << atPath(apps + "bin/tool2")
            << true;
        QTest::newRow("path with a current-folder component")
            << application("A", apps + "bin/./tool3") << "" << atPath(apps + "bin/tool3") << true;
        QTest::newRow("relative path beginning with a colon")
            << application("A", ":tool7") << "" << atPath(QDir::currentPath() + "/:tool7") << true;
        QTest::newRow("program at another path")
            << application("A", apps + "bin/tool4") << "" << atPath(apps + "bin/tool5") << false;
        QTest::newRow("running application without a path")
            << application("A", apps + "bin/tool6") << "" << withId("tool6") << false;
        QTest::newRow("empty path") << application("A", "") << "" << atPath("") << false;
        QTest::newRow("script that its interpreter runs")
            << application("A", apps + "bin/script") << ""
            << runningScript("/usr/bin/dash", apps + "bin/script") << true;
        QTest::newRow("interpreter that runs a script")
            << application("A", apps + "bin/dash") << ""
            << runningScript(apps + "bin/dash", "/home/u/script") << true;
        QTest::newRow("interpreter that runs another script")
            << application("A", apps + "bin/script2") << ""
            << runningScript("/usr/bin/dash", apps + "bin/script3") << false;

        LaunchItem terminal = application("T", apps + "bin/term");
        terminal.kind = LaunchKind::Terminal;
        terminal.terminalAppPath = terminal.appPath;
        QTest::newRow("terminal entry") << terminal << "" << atPath(apps + "bin/term") << false;
        LaunchItem file = application("F", apps + "bin/file");
        file.kind = LaunchKind::File;
        file.filePath = file.appPath;
        QTest::newRow("file entry") << file << "" << atPath(apps + "bin/file") << false;
    }

    void isRunning()
    {
        QFETCH(LaunchItem, item);
        QFETCH(QString, identifier);
        QFETCH(RunningApplication, running);
        QFETCH(bool, expected);
        FakeRunningApps apps;
        if (!identifier.isEmpty())
            apps.identifiers.insert(item.appPath, identifier);
        apps.running = {withId(QStringLiteral("other")), running,
                        atPath(QStringLiteral("/usr/bin/other"))};
        QCOMPARE(RunningMonitor::isRunning(item), expected);
    }

    // A process started from a desktop entry that it does not name for sure counts for an
    // entry whose Exec line names its program (or its script) with arguments that it has in
    // their order; never for an entry it names otherwise, and never once it has an identifier.
    void startedFromAnEntry_data()
    {
        QTest::addColumn<QStringList>("command"); // of the entry
        QTest::addColumn<RunningApplication>("running");
        QTest::addColumn<bool>("expected");

        const QStringList command{"/usr/bin/ed", "--x", "y"};
        QTest::newRow("program and arguments")
            << command << entryLaunch("/usr/bin/ed", {"--x", "y"}) << true;
        QTest::newRow("arguments between them, as field codes give")
            << command << entryLaunch("/usr/bin/ed", {"--x", "/home/u/file", "y", "z"}) << true;
        QTest::newRow("names this entry")
            << command << entryLaunch("/usr/bin/ed", {"--x", "y"}, "ed") << true;
        QTest::newRow("names another entry")
            << command << entryLaunch("/usr/bin/ed", {"--x", "y"}, "other") << false;
        QTest::newRow("arguments in another order")
            << command << entryLaunch("/usr/bin/ed", {"y", "--x"}) << false;
        QTest::newRow("an argument missing")
            << command << entryLaunch("/usr/bin/ed", {"--x"}) << false;
        QTest::newRow("another program")
            << command << entryLaunch("/usr/bin/vi", {"--x", "y"}) << false;
        RunningApplication script = entryLaunch("/usr/bin/dash", {"/opt/ed", "--x", "y"});
        script.scriptPath = QStringLiteral("/opt/ed");
        QTest::newRow("the entry's script") << QStringList{"/opt/ed", "--x"} << script << true;
        RunningApplication byHand = entryLaunch("/usr/bin/ed", {"--x", "y"});
        byHand.isEntryLaunch = false;
        QTest::newRow("not started from an entry") << command << byHand << false;
        RunningApplication identified = entryLaunch("/usr/bin/ed", {"--x", "y"});
        identified.bundleIdentifier = QStringLiteral("other");
        QTest::newRow("with an identifier of its own") << command << identified << false;
        QTest::newRow("entry without a command")
            << QStringList() << entryLaunch("/usr/bin/ed", {"--x", "y"}) << false;
    }

    void startedFromAnEntry()
    {
        QFETCH(QStringList, command);
        QFETCH(RunningApplication, running);
        QFETCH(bool, expected);
        FakeRunningApps apps;
        const QString path = QStringLiteral("/opt/entryLaunch/%1/ed.desktop")
                                 .arg(QString::fromLatin1(QTest::currentDataTag()));
        apps.identifiers.insert(path, QStringLiteral("ed"));
        apps.commands.insert(path, command);
        apps.running = {withId(QStringLiteral("other")), running};
        QCOMPARE(RunningMonitor::isRunning(application(QStringLiteral("A"), path)), expected);
    }

    // The identifier of a path is asked for once per process, also when it has none, and is
    // kept when the file changes: a path first seen without one is matched by path for good.
    void identifierCachedPerPath()
    {
        FakeRunningApps apps;
        const QString path = QStringLiteral("/opt/cached/later.desktop");
        const LaunchItem item = application(QStringLiteral("A"), path);
        apps.running = {withId(QStringLiteral("later")), atPath(path)};
        QVERIFY(RunningMonitor::isRunning(item));
        apps.identifiers.insert(path, QStringLiteral("later"));
        apps.running = {withId(QStringLiteral("later"))};
        QVERIFY(!RunningMonitor::isRunning(item));
        QCOMPARE(apps.identifierRequests, QStringList{path});
    }

    // A link to a program matches the program it leads to, as running programs are named by
    // their real file.
    void linkToProgram()
    {
        const TestHome home;
        FakeRunningApps apps;
        const QString program = home.path() + QStringLiteral("/lib/tool");
        const QString link = home.path() + QStringLiteral("/bin/tool");
        TestHome::writeFile(program, "#!/bin/sh\n");
        QDir().mkpath(home.path() + QStringLiteral("/bin"));
        QVERIFY(QFile::link(program, link));
        apps.running = {atPath(QFileInfo(program).canonicalFilePath())};
        QVERIFY(RunningMonitor::isRunning(application(QStringLiteral("A"), link)));
    }

    // Two entries that name one application at two paths both run when it runs.
    void sameIdentifierAtTwoPaths()
    {
        FakeRunningApps apps;
        const LaunchItem first =
            application("A", QStringLiteral("/usr/share/applications/x.desktop"));
        const LaunchItem second =
            application("B", QStringLiteral("/home/u/.local/share/x.desktop"));
        apps.identifiers.insert(first.appPath, QStringLiteral("x"));
        apps.identifiers.insert(second.appPath, QStringLiteral("x"));
        QVERIFY(!RunningMonitor::isRunning(first));
        apps.running = {withId(QStringLiteral("x"))};
        QVERIFY(RunningMonitor::isRunning(first));
        QVERIFY(RunningMonitor::isRunning(second));
    }

    // The start records the state and adds one observer for launches and one for quits; it
    // writes nothing.
    void startObserves()
    {
        Started services({application(QStringLiteral("Mail"), QStringLiteral("/opt/start/m"))});
        QCOMPARE(services.apps.launchObservers.size(), 1);
        QCOMPARE(services.apps.terminationObservers.size(), 1);
        QCOMPARE(services.apps.identifierRequests, QStringList{QStringLiteral("/opt/start/m")});
        QTest::qWait(int(settle.count()) * 2);
        QVERIFY(services.center.kinds.isEmpty());
    }

    // An application that no entry names changes nothing and writes nothing.
    void unrelatedLaunchWritesNothing()
    {
        Started services({application(QStringLiteral("Mail"), QStringLiteral("/opt/un/mail"))});
        services.apps.launch(atPath(QStringLiteral("/opt/un/other")));
        services.apps.quit(atPath(QStringLiteral("/opt/un/other")));
        QTest::qWait(int(settle.count()) * 2);
        QVERIFY(services.center.kinds.isEmpty());
    }

    // The launch of an entry's application rewrites the feed once, after the settling time,
    // with the entry running; its quit does the same with the entry not running.
    void launchAndQuitRewriteAfterSettling()
    {
        const QString path = QStringLiteral("/opt/lq/mail");
        Started services({application(QStringLiteral("Mail"), path),
                          application(QStringLiteral("Chat"), QStringLiteral("/opt/lq/chat"))});
        QElapsedTimer clock;
        qint64 writtenAfter = -1;
        services.center.onReload = [&] { writtenAfter = clock.elapsed(); };

        for (const bool launch : {true, false}) {
            services.center.kinds.clear();
            clock.start();
            if (launch)
                services.apps.launch(atPath(path));
            else
                services.apps.quit(atPath(path));
            QTRY_COMPARE(services.center.kinds.size(), 1);
            QVERIFY2(writtenAfter >= settle.count(), qPrintable(QString::number(writtenAfter)));
            QCOMPARE(feedRunning().value(QStringLiteral("Mail"), !launch), launch);
            QCOMPARE(feedRunning().value(QStringLiteral("Chat"), true), false);
            QTest::qWait(int(settle.count()) * 2);
            QCOMPARE(services.center.kinds.size(), 1);
        }
    }

    // Two entry applications started within the settling time give one rewrite, the settling
    // time after the second start.
    void launchesWithinSettlingTimeGiveOneRewrite()
    {
        const auto longSettle = 1500ms;
        Started services({application(QStringLiteral("A"), QStringLiteral("/opt/two/a")),
                          application(QStringLiteral("B"), QStringLiteral("/opt/two/b"))},
                         longSettle);
        QElapsedTimer clock;
        qint64 writtenAfter = -1;
        services.center.onReload = [&] { writtenAfter = clock.elapsed(); };

        QElapsedTimer sinceFirst;
        sinceFirst.start();
        services.apps.launch(atPath(QStringLiteral("/opt/two/a")));
        QTest::qWait(300);
        QVERIFY2(sinceFirst.elapsed() < longSettle.count(), "the machine stalled: no verdict");
        clock.start();
        services.apps.launch(atPath(QStringLiteral("/opt/two/b")));
        QTRY_COMPARE_WITH_TIMEOUT(services.center.kinds.size(), 1, 5000);
        QVERIFY2(writtenAfter >= longSettle.count(), qPrintable(QString::number(writtenAfter)));
        QCOMPARE(feedRunning().value(QStringLiteral("A")), true);
        QCOMPARE(feedRunning().value(QStringLiteral("B")), true);
        QTest::qWait(int(longSettle.count()));
        QCOMPARE(services.center.kinds.size(), 1);
    }

    // Launches and quits that leave the state as the waiting rewrite found it (other processes
    // of the user coming and going) do not put the rewrite off.
    void unrelatedChurnDoesNotDelayRewrite()
    {
        const QString path = QStringLiteral("/opt/churn/a");
        Started services({application(QStringLiteral("A"), path)});
        services.apps.launch(atPath(path));
        QElapsedTimer clock;
        clock.start();
        const RunningApplication other = atPath(QStringLiteral("/usr/bin/cc1plus"));
        while (services.center.kinds.isEmpty() && clock.elapsed() < settle.count() * 10) {
            services.apps.launch(other);
            QTest::qWait(int(settle.count()) / 6);
            services.apps.quit(other);
        }
        QCOMPARE(services.center.kinds.size(), 1);
        QCOMPARE(feedRunning().value(QStringLiteral("A")), true);
    }

    // A start undone at once still lets the waiting rewrite run, with unchanged flags.
    void undoneChangeStillRewrites()
    {
        const QString path = QStringLiteral("/opt/undo/a");
        Started services({application(QStringLiteral("A"), path)});
        services.apps.launch(atPath(path));
        services.apps.quit(atPath(path));
        QTRY_COMPARE(services.center.kinds.size(), 1);
        QCOMPARE(feedRunning().value(QStringLiteral("A"), true), false);
    }

    // Every application entry has a place in the state, a running one or not: one added since
    // the start makes the next launch of any application rewrite the feed. Entries of the
    // other kinds have none.
    void addedEntryChangesState_data()
    {
        QTest::addColumn<LaunchItem>("added");
        QTest::addColumn<int>("rewrites");

        QTest::newRow("application entry without a path") << application("New", "") << 1;
        LaunchItem terminal = application("New", "/opt/added/term");
        terminal.kind = LaunchKind::Terminal;
        QTest::newRow("terminal entry") << terminal << 0;
        LaunchItem file = application("New", "/opt/added/file");
        file.kind = LaunchKind::File;
        QTest::newRow("file entry") << file << 0;
    }

    void addedEntryChangesState()
    {
        QFETCH(LaunchItem, added);
        QFETCH(int, rewrites);
        const LaunchItem first = application(QStringLiteral("A"), QStringLiteral("/opt/added/a"));
        Started services({first});
        setItems(services, {first, added});

        services.apps.launch(atPath(QStringLiteral("/opt/added/unrelated")));
        QTest::qWait(int(settle.count()) * 2);
        QCOMPARE(services.center.kinds.size(), rewrites);
        QCOMPARE(feedRunning().value(QStringLiteral("New"), true), false);
    }

    // Two entries with one id (a hand-edited store file) leave the monitor working; the first
    // of them counts.
    void sharedIdFirstCounts()
    {
        LaunchItem first = application(QStringLiteral("First"), QStringLiteral("/opt/dup/one"));
        LaunchItem second = application(QStringLiteral("Second"), QStringLiteral("/opt/dup/two"));
        second.id = first.id;
        Started services({first, second});

        services.apps.launch(atPath(QStringLiteral("/opt/dup/two")));
        QTest::qWait(int(settle.count()) * 2);
        QVERIFY(services.center.kinds.isEmpty());

        services.apps.launch(atPath(QStringLiteral("/opt/dup/one")));
        QTRY_COMPARE(services.center.kinds.size(), 1);
        QCOMPARE(feedRunning().value(QStringLiteral("First")), true);
        QCOMPARE(feedRunning().value(QStringLiteral("Second")), true);
    }

    // A monitor that is gone writes nothing more, and its observers do nothing.
    void goneMonitorWritesNothing()
    {
        Services services;
        const QString path = QStringLiteral("/opt/gone/a");
        setItems(services, {application(QStringLiteral("A"), path)});
        auto monitor = std::make_unique<RunningMonitor>(settle);
        monitor->start();
        services.apps.launch(atPath(path));
        monitor.reset();
        services.apps.quit(atPath(path));
        QTest::qWait(int(settle.count()) * 2);
        QVERIFY(services.center.kinds.isEmpty());
    }

private:
    // The process-wide store lives in this HOME for the whole run.
    TestHome m_home;
};

QTEST_MAIN(TestRunningMonitor)
#include "tst_runningmonitor.moc"
