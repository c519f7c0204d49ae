// Which running processes give an application entry its running mark, with real processes
// read from /proc: a script application (its interpreter runs it), a desktop entry started with
// `gio launch` (only the launched process id is recorded), one whose program puts itself in the
// background (its child carries the id of the launcher that went); and processes that must
// not count: the same program started by hand, another entry's launch of it, a program that
// a launched one leaves behind, and a program given the script to read.

#include "core/runningmonitor.h"
#include "platform/runningapps.h"
#include "platform/workspace.h"
#include "support/idlers.h"
#include "support/testhome.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using namespace std::chrono_literals;

namespace {

constexpr int patience = 15000;

LaunchItem application(const QString &appPath)
{
    LaunchItem item;
    item.name = QStringLiteral("App");
    item.kind = LaunchKind::Application;
    item.appPath = appPath;
    return item;
}

} // namespace

class TestRunningDots : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void marked_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("expected");

        QTest::newRow("script") << "script" << true;
        QTest::newRow("script with an option in its #! line") << "script option" << true;
        QTest::newRow("script through env") << "script env" << true;
        QTest::newRow("desktop entry through gio launch") << "gio launch" << true;
        QTest::newRow("desktop entry whose program forks and exits") << "fork" << true;
        QTest::newRow("the entry's program started by hand") << "by hand" << false;
        QTest::newRow("another entry's launch of the same program") << "other entry" << false;
        QTest::newRow("another program a launched one left behind") << "left behind" << false;
        QTest::newRow("a program that shows the script") << "shows the script" << false;
    }

    // The entry is marked while its program runs, and no longer once it has ended; where the
    // process must not count, it runs and the entry stays unmarked.
    void marked()
    {
        QFETCH(QString, how);
        QFETCH(bool, expected);
        const TestHome home;
        Idlers idlers;
        const auto apps = RunningApps::create(50ms);
        const ScopedService<RunningApps> scope(apps.get());
        const QString label = Idlers::uniqueLabel(QString(how).replace(u' ', u'-'));
        const QByteArray idler = QFile::encodeName(Idlers::program());
        const QString applications = home.dataHome() + QStringLiteral("/applications/");
        QString appPath;

        const auto entry = [&](const QString &name, const QByteArray &exec) {
            const QString path = applications + name + QStringLiteral(".desktop");
            TestHome::writeFile(path, "[Desktop Entry]\nType=Application\nName=Idle\nExec=" + exec
                                          + '\n');
            return path;
        };
        const auto launch = [](const QString &path) {
            QString error = QStringLiteral("not called");
            Workspace::shared().openApplication(path, [&](const QString &e) { error = e; });
            QTRY_COMPARE(error, QString());
        };
        const auto gioLaunch = [](const QString &path) {
            QCOMPARE(QProcess::execute(QStringLiteral("gio"), {QStringLiteral("launch"), path}), 0);
        };

        if (how.startsWith(u"script")) {
            const QByteArray line = how == u"script option" ? "#!/bin/sh -e"
                                    : how == u"script env"  ? "#!/usr/bin/env sh"
                                                            : "#!/bin/sh";
            appPath = home.home() + QStringLiteral("/bin/") + label;
            // The script waits for the program it runs, so the interpreter runs it meanwhile.
            TestHome::writeProgram(appPath, line + "\n'" + idler + "' " + label.toUtf8() + "\n");
            launch(appPath);
        } else if (how == u"gio launch") {
            appPath = entry(label, idler + ' ' + label.toUtf8());
            gioLaunch(appPath);
        } else if (how == u"fork") {
            appPath = entry(label, idler + " --fork " + label.toUtf8());
            launch(appPath);
        } else if (how == u"by hand") {
            appPath = entry(label, idler + ' ' + label.toUtf8());
            QVERIFY(idlers.start(label) > 0);
        } else if (how == u"other entry") {
            appPath = entry(label, idler + ' ' + label.toUtf8() + "-mine");
            gioLaunch(entry(label + QStringLiteral("-other"), idler + ' ' + label.toUtf8()));
        } else if (how == u"left behind") {
            appPath = entry(label, "/bin/sh -c \"'" + idler + "' " + label.toUtf8() + " &\"");
            launch(appPath);
        } else if (how == u"shows the script") {
            appPath = home.home() + QStringLiteral("/bin/") + label;
            TestHome::writeProgram(appPath, "#!/bin/sh\nexit 0\n");
            // Given the script to read, as an editor would be (it takes its label from the
            // script's file name).
            QVERIFY(QProcess::startDetached(Idlers::program(), {appPath}));
        }
        QTRY_VERIFY_WITH_TIMEOUT(idlers.pid(label) > 0, patience);

        const LaunchItem item = application(appPath);
        if (expected) {
            QTRY_VERIFY_WITH_TIMEOUT(RunningMonitor::isRunning(item), patience);
            idlers.end(label);
            QTRY_VERIFY_WITH_TIMEOUT(!RunningMonitor::isRunning(item), patience);
        } else {
            // Once the program is listed it has been read, and so has every process that
            // started before it.
            const qint64 pid = idlers.pid(label);
            const auto listed = [&] {
                const QList<RunningApplication> running = apps->runningApplications();
                return std::any_of(
                    running.cbegin(), running.cend(),
                    [pid](const RunningApplication &app) { return app.processId == pid; });
            };
            QTRY_VERIFY_WITH_TIMEOUT(listed(), patience);
            QVERIFY(!RunningMonitor::isRunning(item));
        }
    }
};

QTEST_GUILESS_MAIN(TestRunningDots)
#include "tst_runningdots.moc"
