// The running applications as Linux shows them: real processes read from /proc, launches and
// quits delivered on the main thread, and how a process's cgroup, environment and executable
// name the application it is.

#include "platform/linux/processscanner.h"
#include "platform/runningapps.h"
#include "platform/workspace.h"
#include "support/idlers.h"
#include "support/testhome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr int timeout = 10000;

// What the observers of one service were told, and on which thread.
struct Observed
{
    QList<RunningApplication> launched;
    QList<RunningApplication> terminated;
    bool offMainThread = false;

    explicit Observed(RunningApps &apps)
    {
        apps.addLaunchObserver([this](const QList<RunningApplication> &list) {
            offMainThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
            launched += list;
        });
        apps.addTerminationObserver([this](const QList<RunningApplication> &list) {
            offMainThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
            terminated += list;
        });
    }
};

std::optional<RunningApplication> withPid(const QList<RunningApplication> &apps, qint64 pid)
{
    for (const RunningApplication &app : apps) {
        if (app.processId == pid)
            return app;
    }
    return std::nullopt;
}

QByteArray environmentBlock(const QStringList &entries)
{
    QByteArray block;
    for (const QString &entry : entries)
        block += entry.toUtf8() + '\0';
    return block;
}

} // namespace

char *toString(const RunningApplication &app)
{
    return QTest::toString(
        QStringLiteral("pid %1, id \"%2\", path \"%3\", script \"%4\", entry launch %5 \"%6\" %7")
            .arg(app.processId)
            .arg(app.bundleIdentifier, app.bundlePath, app.scriptPath)
            .arg(app.isEntryLaunch)
            .arg(app.launchIdentifier, app.arguments.join(u' ')));
}

class TestRunningApps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void applicationIdOfUnit_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("id");

        QTest::newRow("scope with launcher") << "app-gnome-org.gnome.Evince-12345.scope"
                                             << "org.gnome.Evince";
        QTest::newRow("scope without launcher") << "app-org.gnome.Evince-12345.scope"
                                                << "org.gnome.Evince";
        QTest::newRow("service with launcher and instance")
            << "app-gnome-org.gnome.Evince@12345.service"
            << "org.gnome.Evince";
        QTest::newRow("flatpak service") << "app-flatpak-org.telegram.desktop@12345.service"
                                         << "org.telegram.desktop";
        QTest::newRow("KDE service") << "app-KDE-org.kde.okular@12345.service"
                                     << "org.kde.okular";
        QTest::newRow("service without instance") << "app-org.kde.amarok.service"
                                                  << "org.kde.amarok";
        QTest::newRow("escaped dash in the id") << "app-gnome-firefox\\x2desr-4567.scope"
                                                << "firefox-esr";
        QTest::newRow("scope without random part") << "app-12345.scope"
                                                   << "";
        QTest::newRow("application slice") << "app-gnome-org.gnome.Terminal.slice"
                                           << "";
        QTest::newRow("the apps slice") << "app.slice"
                                        << "";
        QTest::newRow("user manager") << "user@1000.service"
                                      << "";
        QTest::newRow("login session") << "session-2.scope"
                                       << "";
        QTest::newRow("terminal tab") << "vte-spawn-0a1b.scope"
                                      << "";
    }

    void applicationIdOfUnit()
    {
        QFETCH(QString, unit);
        QFETCH(QString, id);
        QCOMPARE(ProcessInfo::applicationIdOfUnit(unit), id);
    }

    void applicationIdOfCgroup_data()
    {
        QTest::addColumn<QByteArray>("cgroup");
        QTest::addColumn<QString>("id");

        const QByteArray user = "/user.slice/user-1000.slice/user@1000.service";
        QTest::newRow("unified") << "0::" + user + "/app.slice/app-gnome-gedit-2345.scope\n"
                                 << "gedit";
        QTest::newRow("innermost application unit")
            << "0::" + user + "/app.slice/app-org.kde.konsole@ab.service/tab-1.scope\n"
            << "org.kde.konsole";
        QTest::newRow("hybrid, named systemd hierarchy")
            << "12:pids:" + user + "\n1:name=systemd:" + user
                   + "/app.slice/app-gnome-gedit-1.scope\n0::/\n"
            << "gedit";
        QTest::newRow("a terminal's shell is no application of its own")
            << "0::" + user + "/app.slice/app-gnome-org.gnome.Terminal.slice/vte-spawn-ab.scope\n"
            << "";
        QTest::newRow("root of a container") << QByteArray("0::/\n") << "";
        QTest::newRow("empty") << QByteArray() << "";
    }

    void applicationIdOfCgroup()
    {
        QFETCH(QByteArray, cgroup);
        QFETCH(QString, id);
        QCOMPARE(ProcessInfo::applicationIdOfCgroup(cgroup), id);
    }

    void environmentOf_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("desktopFileId");
        QTest::addColumn<bool>("isEntryLaunch");
        QTest::addColumn<QString>("launchIdentifier");
        QTest::addColumn<QString>("appImage");

        const QString file = QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE=/usr/share/applications/"
                                            "org.gnome.gedit.desktop");
        QTest::newRow("launched process")
            << QStringList{"A=1", file, "GIO_LAUNCHED_DESKTOP_FILE_PID=42"} << "org.gnome.gedit"
            << false << ""
            << "";
        QTest::newRow("child that inherited it, or whose launcher went")
            << QStringList{file, "GIO_LAUNCHED_DESKTOP_FILE_PID=41"} << "" << true
            << "org.gnome.gedit"
            << "";
        QTest::newRow("launched without a process id")
            << QStringList{file} << "org.gnome.gedit" << false << ""
            << "";
        QTest::newRow("launched without naming the entry")
            << QStringList{"GIO_LAUNCHED_DESKTOP_FILE_PID=42"} << "" << true << ""
            << "";
        QTest::newRow("child of a launch that named no entry")
            << QStringList{"GIO_LAUNCHED_DESKTOP_FILE_PID=41"} << "" << true << ""
            << "";
        QTest::newRow("file name without suffix")
            << QStringList{"GIO_LAUNCHED_DESKTOP_FILE=/opt/tool"} << "tool" << false << ""
            << "";
        QTest::newRow("AppImage") << QStringList{"APPIMAGE=/home/u/Apps/../Apps/Tool.AppImage"}
                                  << "" << false << ""
                                  << "/home/u/Apps/Tool.AppImage";
        QTest::newRow("AppImage not absolute")
            << QStringList{"APPIMAGE=Tool.AppImage"} << "" << false << ""
            << "";
        QTest::newRow("look-alike names")
            << QStringList{"XAPPIMAGE=/a", "MY_GIO_LAUNCHED_DESKTOP_FILE=/b.desktop",
                           "MY_GIO_LAUNCHED_DESKTOP_FILE_PID=42"}
            << "" << false << ""
            << "";
        QTest::newRow("nothing") << QStringList{} << "" << false << ""
                                 << "";
    }

    void environmentOf()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, desktopFileId);
        QFETCH(bool, isEntryLaunch);
        QFETCH(QString, launchIdentifier);
        QFETCH(QString, appImage);
        const ProcessInfo::Environment environment =
            ProcessInfo::environmentOf(environmentBlock(entries), 42);
        QCOMPARE(environment.desktopFileId, desktopFileId);
        QCOMPARE(environment.isEntryLaunch, isEntryLaunch);
        QCOMPARE(environment.launchIdentifier, launchIdentifier);
        QCOMPARE(environment.appImage, appImage);
    }

    void scriptLineOf_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("isScript");
        QTest::addColumn<QByteArray>("interpreter");
        QTest::addColumn<QByteArray>("option");

        QTest::newRow("plain") << QByteArray("#!/bin/sh\necho\n") << true << QByteArray("/bin/sh")
                               << QByteArray();
        QTest::newRow("blanks around, carriage return")
            << QByteArray("#! \t/bin/sh \r\n") << true << QByteArray("/bin/sh") << QByteArray();
        QTest::newRow("the rest of the line is one option")
            << QByteArray("#!/usr/bin/env  python3 -u \nx") << true << QByteArray("/usr/bin/env")
            << QByteArray("python3 -u");
        QTest::newRow("no line end within what is read")
            << QByteArray("#!/bin/bash -e") << true << QByteArray("/bin/bash") << QByteArray("-e");
        QTest::newRow("no program")
            << QByteArray("#!  \n/bin/sh\n") << false << QByteArray() << QByteArray();
        QTest::newRow("not a script")
            << QByteArray::fromHex("7f454c46") << false << QByteArray() << QByteArray();
        QTest::newRow("empty") << QByteArray() << false << QByteArray() << QByteArray();
    }

    void scriptLineOf()
    {
        QFETCH(QByteArray, head);
        QFETCH(bool, isScript);
        QFETCH(QByteArray, interpreter);
        QFETCH(QByteArray, option);
        const std::optional<ProcessInfo::ScriptLine> line = ProcessInfo::scriptLineOf(head);
        QCOMPARE(line.has_value(), isScript);
        if (line) {
            QCOMPARE(line->interpreter, interpreter);
            QCOMPARE(line->option, option);
        }
    }

    void executableOf()
    {
        QCOMPARE(ProcessInfo::executableOf("/usr/bin/tool"), QStringLiteral("/usr/bin/tool"));
        // A program that was replaced while it runs, as a package upgrade does.
        QCOMPARE(ProcessInfo::executableOf("/usr/bin/tool (deleted)"),
                 QStringLiteral("/usr/bin/tool"));
    }

    void bundleIdentifier_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<QString>("id");         // empty: none

        QTest::newRow("application entry")
            << "org.example.Tool.desktop"
            << QByteArray("[Desktop Entry]\nType=Application\nName=T\nExec=true\n")
            << "org.example.Tool";
        QTest::newRow("link entry")
            << "link.desktop" << QByteArray("[Desktop Entry]\nType=Link\nURL=https://a.b\n") << "";
        QTest::newRow("not a desktop entry") << "junk.desktop" << QByteArray("words\n") << "";
        QTest::newRow("missing entry") << "missing.desktop" << QByteArray() << "";
        QTest::newRow("AppImage") << "Tool.AppImage" << QByteArray("#!/bin/sh\n") << "";
        QTest::newRow("program") << "tool" << QByteArray("#!/bin/sh\n") << "";
    }

    void bundleIdentifier()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, id);
        const TestHome home;
        const QString path = home.path() + QStringLiteral("/apps/") + file;
        if (!content.isEmpty())
            TestHome::writeFile(path, content);
        const auto apps = RunningApps::create(RunningApps::defaultPollInterval);
        const std::optional<QString> found = apps->bundleIdentifier(path);
        QCOMPARE(found.has_value(), !id.isEmpty());
        QCOMPARE(found.value_or(QString()), id);
    }

    // The identifier and the command read together are what each gives alone: a bare name
    // found on PATH, a path, a link to the program, field codes and "%%", and the cases that
    // give nothing.
    void bundle_data()
    {
        QTest::addColumn<QByteArray>("exec"); // empty: a link entry
        QTest::addColumn<QStringList>("command"); // "@B@" stands for the bin folder

        QTest::newRow("bare name on PATH") << QByteArray("tool-a --x %U")
                                           << QStringList{"@B@/tool-a", "--x"};
        QTest::newRow("absolute path, %%") << QByteArray("@B@/tool-a 100%% -y")
                                           << QStringList{"@B@/tool-a", "100%", "-y"};
        QTest::newRow("bare name of a link")
            << QByteArray("tool-link %f") << QStringList{"@B@/tool-a"};
        QTest::newRow("program not found") << QByteArray("no-such-tool-here") << QStringList();
        QTest::newRow("unbalanced quote") << QByteArray("tool-a 'open") << QStringList();
        QTest::newRow("link entry") << QByteArray() << QStringList();
    }

    void bundle()
    {
        QFETCH(QByteArray, exec);
        QFETCH(QStringList, command);
        const TestHome home;
        const QString bin = home.path() + QStringLiteral("/bin");
        TestHome::writeFile(bin + QStringLiteral("/tool-a"), "#!/bin/sh\n");
        QVERIFY(QFile::setPermissions(bin + QStringLiteral("/tool-a"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QFile::link(bin + QStringLiteral("/tool-a"), bin + QStringLiteral("/tool-link")));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin) + ':' + path);
        const QString file = home.path() + QStringLiteral("/apps/tool.desktop");
        TestHome::writeFile(file, exec.isEmpty()
                                      ? QByteArray("[Desktop Entry]\nType=Link\nURL=https://a.b\n")
                                      : "[Desktop Entry]\nType=Application\nName=T\nExec="
                                            + exec.replace("@B@", QFile::encodeName(bin)) + '\n');
        // The program as its real path gives it (the temporary folder may lie behind a link).
        for (QString &word : command)
            word.replace(QStringLiteral("@B@"), QFileInfo(bin).canonicalFilePath());

        const auto apps = RunningApps::create(RunningApps::defaultPollInterval);
        const RunningApps::Bundle both = apps->bundle(file);
        const std::optional<QString> identifier = apps->bundleIdentifier(file);
        const QStringList alone = apps->bundleCommand(file);
        qputenv("PATH", path);
        QCOMPARE(both.identifier, identifier);
        QCOMPARE(both.identifier.has_value(), !exec.isEmpty());
        QCOMPARE(both.command, identifier ? alone : QStringList());
        QCOMPARE(both.command, command);
    }

    // A program found, or not found, on PATH in one turn of the event loop is looked up again
    // in the next: one installed or removed meanwhile counts.
    void bundleSearchesPathAgainNextTurn()
    {
        const TestHome home;
        const QString bin = home.path() + QStringLiteral("/bin");
        QVERIFY(QDir().mkpath(bin));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin) + ':' + path);
        const auto entry = [&](const QString &name) {
            const QString file = home.path() + QStringLiteral("/apps/") + name + ".desktop";
            TestHome::writeFile(file, "[Desktop Entry]\nType=Application\nName=T\nExec=later-tool\n");
            return file;
        };
        const auto apps = RunningApps::create(RunningApps::defaultPollInterval);
        QCOMPARE(apps->bundle(entry(QStringLiteral("one"))).command, QStringList());

        TestHome::writeFile(bin + QStringLiteral("/later-tool"), "#!/bin/sh\n");
        QVERIFY(QFile::setPermissions(bin + QStringLiteral("/later-tool"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCoreApplication::processEvents();
        QCOMPARE(apps->bundle(entry(QStringLiteral("two"))).command,
                 QStringList{QFileInfo(bin + QStringLiteral("/later-tool")).canonicalFilePath()});

        QVERIFY(QFile::remove(bin + QStringLiteral("/later-tool")));
        QCoreApplication::processEvents();
        const QStringList after = apps->bundle(entry(QStringLiteral("three"))).command;
        qputenv("PATH", path);
        QCOMPARE(after, QStringList());
    }

    // Only processes of this user are listed, each with its real executable; kernel threads
    // are left out.
    void listsProcessesOfThisUser()
    {
        ProcessScanner scanner;
        const ProcessChanges first = scanner.scan();
        const QList<RunningApplication> apps = scanner.applications();
        QCOMPARE(first.launched.size(), apps.size());
        QVERIFY(first.terminated.isEmpty());

        const auto self = withPid(apps, QCoreApplication::applicationPid());
        QVERIFY(self);
        QCOMPARE(self->bundlePath,
                 QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
        for (const RunningApplication &app : apps) {
            struct stat info;
            const QByteArray folder = "/proc/" + QByteArray::number(app.processId);
            if (stat(folder.constData(), &info) == 0)
                QCOMPARE(info.st_uid, getuid());
            QVERIFY(!app.bundlePath.isEmpty());
        }
        // kthreadd, the parent of every kernel thread, has no executable.
        QFile comm(QStringLiteral("/proc/2/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "kthreadd")
            QVERIFY(!withPid(apps, 2));

        // Nothing changed for this process: a second scan does not see it launch again.
        const ProcessChanges second = scanner.scan();
        QVERIFY(!withPid(second.launched, QCoreApplication::applicationPid()));
    }

    // A program started in each of the ways an entry's application is, as it is listed while
    // it runs, and its launch and quit as the observers hear of them.
    void launchAndQuit_data()
    {
        QTest::addColumn<QString>("how");

        QTest::newRow("desktop entry launched through GIO") << "desktop";
        QTest::newRow("AppImage") << "appimage";
        QTest::newRow("program") << "program";
        QTest::newRow("script that runs the program in its place a second later") << "late";
    }

    void launchAndQuit()
    {
        QFETCH(QString, how);
        const TestHome home;
        Idlers idlers;
        const auto apps = RunningApps::create(50ms);
        Observed observed(*apps);
        const QString label = Idlers::uniqueLabel(how);

        const RunningApplication none;
        RunningApplication expected;
        expected.bundlePath = QFileInfo(Idlers::program()).canonicalFilePath();
        if (how == u"desktop") {
            const QString entry = home.dataHome() + QStringLiteral("/applications/") + label
                                  + QStringLiteral(".desktop");
            TestHome::writeFile(entry, Idlers::desktopEntry(label));
            QString error = QStringLiteral("not called");
            Workspace::shared().openApplication(entry, [&](const QString &e) { error = e; });
            QTRY_COMPARE(error, QString());
            expected.bundleIdentifier = label;
        } else if (how == u"appimage") {
            const QString image = home.path() + QStringLiteral("/Idle.AppImage");
            QVERIFY(idlers.start(label, {QStringLiteral("APPIMAGE=") + image}));
            expected.bundlePath = image;
        } else if (how == u"late") {
            const QString script = home.path() + QStringLiteral("/late");
            TestHome::writeFile(script, "#!/bin/sh\nsleep 1\nexec '" + Idlers::program().toUtf8()
                                            + "' " + label.toUtf8() + '\n');
            QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QVERIFY(QProcess::startDetached(script, {}));
        } else {
            QVERIFY(idlers.start(label));
        }
        QTRY_VERIFY_WITH_TIMEOUT(idlers.pid(label) > 0, timeout);
        expected.processId = idlers.pid(label);

        // A fresh process may first be seen before it runs its program (still the forked
        // parent, or GIO's launch helper), then as what it runs.
        QTRY_VERIFY_WITH_TIMEOUT(observed.launched.contains(expected), timeout);
        QCOMPARE(withPid(apps->runningApplications(), expected.processId).value_or(none), expected);

        idlers.end(label);
        QTRY_VERIFY_WITH_TIMEOUT(observed.terminated.contains(expected), timeout);
        QVERIFY(!withPid(apps->runningApplications(), expected.processId));
        QVERIFY(!observed.offMainThread);
    }

    // Before anyone observes, the list is read when asked for, at most once per interval.
    void listWithoutObservers()
    {
        Idlers idlers;
        const auto apps = RunningApps::create(50ms);
        QVERIFY(withPid(apps->runningApplications(), QCoreApplication::applicationPid()));
        const qint64 pid = idlers.start(Idlers::uniqueLabel(QStringLiteral("unobserved")));
        QVERIFY(pid > 0);
        QTRY_VERIFY_WITH_TIMEOUT(withPid(apps->runningApplications(), pid), timeout);
    }
};

QTEST_MAIN(TestRunningApps)
#include "tst_runningapps.moc"
