// Entry applications launched through the launcher as real processes, watched by the running
// monitor through /proc, and the widget feed that marks them running while they run.

#include "core/runningmonitor.h"

#include "core/launcher.h"
#include "core/store.h"
#include "platform/fileicons.h"
#include "platform/runningapps.h"
#include "support/capturinglog.h"
#include "support/feedcontainer.h"
#include "support/idlers.h"
#include "support/recordingalerts.h"
#include "support/recordingwidgetcenter.h"
#include "support/runningentries.h"
#include "support/testhome.h"
#include "support/testhotkeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

namespace {

using namespace std::chrono_literals;
using RunningEntries::application;
using RunningEntries::feedRunning;

constexpr auto settle = 300ms;
constexpr auto pollInterval = 50ms;
constexpr int timeout = 15000;

// The services of one test: the Linux running applications, polled often, and a started
// monitor that settles quickly.
struct Fixture
{
    CapturingLog log;
    RecordingAlerts alerts;
    RecordingWidgetCenter center;
    TestHotKeys hotKeys;
    Idlers idlers;
    std::unique_ptr<RunningApps> apps = RunningApps::create(pollInterval);
    ScopedService<RunningApps> scope{apps.get()};
    RunningMonitor monitor{settle};
};

// What is known of the idler labelled `label`, for a failure message.
QString describe(Fixture &f, const QString &label)
{
    QStringList lines{QStringLiteral("idler pid %1, alerts: %2")
                          .arg(f.idlers.pid(label))
                          .arg(f.alerts.shown.join(QLatin1Char(';')))};
    for (const RunningApplication &app : f.apps->runningApplications()) {
        if (app.processId == f.idlers.pid(label) || app.bundlePath.contains(label))
            lines << QStringLiteral("listed: %1 \"%2\" %3")
                         .arg(app.processId)
                         .arg(app.bundleIdentifier, app.bundlePath);
    }
    return lines.join(QLatin1Char('\n'));
}

void makeExecutable(const QString &path)
{
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

class TestRunningFeed : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FileIcons::shared(); }

    // Each kind of application entry, launched through the launcher: running in the feed once
    // the settling time has passed after its start, and not running after it quits.
    void launchedEntryRunsInFeed_data()
    {
        QTest::addColumn<QString>("how");

        QTest::newRow("desktop entry") << "desktop";
        QTest::newRow("AppImage") << "appimage";
        QTest::newRow("program") << "program";
        QTest::newRow("program by a path with a parent-folder component") << "parent";
        QTest::newRow("program through a link") << "link";
    }

    void launchedEntryRunsInFeed()
    {
        QFETCH(QString, how);
        Fixture f;
        const QString label = Idlers::uniqueLabel(how);
        const QString apps = m_home.path() + QStringLiteral("/apps/");
        QString path;
        if (how == u"desktop") {
            path = m_home.dataHome() + QStringLiteral("/applications/") + label
                   + QStringLiteral(".desktop");
            TestHome::writeFile(path, Idlers::desktopEntry(label));
        } else if (how == u"appimage") {
            path = apps + label + QStringLiteral(".AppImage");
            TestHome::writeFile(path, "#!/bin/sh\nAPPIMAGE='" + path.toUtf8() + "' exec '"
                                          + Idlers::program().toUtf8() + "' " + label.toUtf8()
                                          + '\n');
            makeExecutable(path);
        } else {
            // The idler under the entry's name, which it takes as its label.
            const QString copy = (how == u"link" ? apps + QStringLiteral("real/") : apps) + label;
            QDir().mkpath(QFileInfo(copy).absolutePath());
            QVERIFY(QFile::copy(Idlers::program(), copy));
            makeExecutable(copy);
            path = copy;
            if (how == u"parent") {
                QDir().mkpath(apps + QStringLiteral("sub"));
                path = apps + QStringLiteral("sub/../") + label;
            } else if (how == u"link") {
                path = apps + label;
                QVERIFY(QFile::link(copy, path));
            }
        }
        const LaunchItem item = application(QStringLiteral("Idle"), path);
        Store::shared().setItems({item});
        f.monitor.start();
        QCOMPARE(feedRunning().value(QStringLiteral("Idle"), true), false);

        QElapsedTimer clock;
        QList<qint64> writes;
        f.center.onReload = [&] { writes.append(clock.elapsed()); };
        clock.start();
        Launcher::run(item);
        QTRY_VERIFY2_WITH_TIMEOUT(feedRunning().value(QStringLiteral("Idle")) == true,
                                  qPrintable(describe(f, label)), timeout);
        QCOMPARE(f.alerts.shown, QStringList());
        QVERIFY(f.idlers.pid(label) > 0);
        QVERIFY(!writes.isEmpty());
        QVERIFY2(writes.first() >= settle.count(), qPrintable(QString::number(writes.first())));

        writes.clear();
        clock.start();
        f.idlers.end(label);
        QTRY_VERIFY2_WITH_TIMEOUT(feedRunning().value(QStringLiteral("Idle"), true) == false,
                                  qPrintable(describe(f, label)), timeout);
        QVERIFY(!writes.isEmpty());
        QVERIFY2(writes.first() >= settle.count(), qPrintable(QString::number(writes.first())));
    }

    // An entry whose desktop entry was missing when it was first looked at has no identifier,
    // so the application launched from that entry earlier does not make it run.
    void missingDesktopEntryNeverMatches()
    {
        Fixture f;
        const QString label = Idlers::uniqueLabel(QStringLiteral("missing"));
        const QString path = m_home.dataHome() + QStringLiteral("/applications/") + label
                             + QStringLiteral(".desktop");
        TestHome::writeFile(path, Idlers::desktopEntry(label));
        const LaunchItem item = application(QStringLiteral("Gone"), path);
        Launcher::run(item);
        QTRY_VERIFY_WITH_TIMEOUT(f.idlers.pid(label) > 0, timeout);
        const qint64 pid = f.idlers.pid(label);
        const auto listed = [&] {
            const QList<RunningApplication> apps = f.apps->runningApplications();
            return std::any_of(apps.cbegin(), apps.cend(), [&](const RunningApplication &app) {
                return app.processId == pid && app.bundleIdentifier == label;
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(listed(), timeout);
        QVERIFY(QFile::remove(path));

        Store::shared().setItems({item});
        f.monitor.start();
        QCOMPARE(feedRunning().value(QStringLiteral("Gone"), true), false);
        // It stays so when the entry comes back.
        TestHome::writeFile(path, "[Desktop Entry]\nType=Application\nName=Idle\nExec=true\n");
        QVERIFY(!RunningMonitor::isRunning(item));
    }

private:
    // The process-wide store lives in this HOME for the whole run.
    TestHome m_home;
};

QTEST_MAIN(TestRunningFeed)
#include "tst_runningfeed.moc"
