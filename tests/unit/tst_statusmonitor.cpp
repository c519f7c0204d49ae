// The status monitor's schedule with shortened intervals, a stand-in probe and a counting feed
// writer: saves, delayed and superseded refreshes, dropped late results, and when the feed is
// written. Then the real monitor end to end: a real port probed into the real feed.

#include "core/statusmonitor.h"

#include "core/store.h"
#include "platform/defaults.h"
#include "support/capturinglog.h"
#include "support/feedcontainer.h"
#include "support/loopbackserver.h"
#include "support/recordingwidgetcenter.h"
#include "support/testhome.h"

#include <QElapsedTimer>
#include <QPromise>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace std::chrono_literals;

namespace {

// The stored value of the settings, or nothing.
QVariant storedValue()
{
    const std::unique_ptr<QSettings> settings(Defaults::newSettings());
    return settings->value(QStringLiteral("statusSettings"));
}

void store(const QVariant &value)
{
    const std::unique_ptr<QSettings> settings(Defaults::newSettings());
    settings->setValue(QStringLiteral("statusSettings"), value);
}

// Stands in for the probe: records what it was asked, and answers at once with a status made
// from the settings (one open port per watched port), or, while `hold` is set, only when the
// test finishes the pending promise.
struct ProbeStandIn
{
    struct Call
    {
        StatusSettings settings;
        qint64 atMs = 0;
    };

    static WidgetStatus statusOf(const StatusSettings &settings)
    {
        WidgetStatus status;
        for (const int port : settings.ports())
            status.ports.append({port, true});
        return status;
    }

    QFuture<WidgetStatus> operator()(const StatusSettings &settings)
    {
        calls.append({settings, clock.elapsed()});
        if (!hold)
            return QtFuture::makeReadyFuture(statusOf(settings));
        auto promise = std::make_shared<QPromise<WidgetStatus>>();
        promise->start();
        pending.append(promise);
        return promise->future();
    }

    void finish(qsizetype index, const WidgetStatus &status)
    {
        pending[index]->addResult(status);
        pending[index]->finish();
    }

    QElapsedTimer clock;
    bool hold = false;
    QList<Call> calls;
    QList<std::shared_ptr<QPromise<WidgetStatus>>> pending;
};

struct Fixture
{
    explicit Fixture(std::chrono::milliseconds changeDelay = 100ms,
                     std::chrono::milliseconds refreshInterval = 60s)
    {
        probe->clock.start();
        StatusMonitor::Options options;
        options.changeDelay = changeDelay;
        options.refreshInterval = refreshInterval;
        options.probe = [p = probe](const StatusSettings &s) { return (*p)(s); };
        options.writeFeed = [this] { feedWrites.append(monitor->status()); };
        monitor = std::make_unique<StatusMonitor>(options);
    }

    QList<WidgetStatus> feedWrites; // the status at each write
    std::shared_ptr<ProbeStandIn> probe = std::make_shared<ProbeStandIn>();
    std::unique_ptr<StatusMonitor> monitor;
};

StatusSettings withPorts(const QString &text)
{
    StatusSettings settings;
    settings.portsText = text;
    return settings;
}

} // namespace

class TestStatusMonitor : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

private Q_SLOTS:
    void init() { m_home = std::make_unique<TestHome>(); }
    void cleanup() { m_home.reset(); }

    void loadsTheStoredSettings_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<StatusSettings>("expected");

        StatusSettings some = withPorts(QStringLiteral("22, 80"));
        some.showDisk = false;
        QTest::newRow("nothing stored") << QVariant() << StatusSettings();
        QTest::newRow("stored settings") << QVariant(QString::fromUtf8(some.toJson())) << some;
        QTest::newRow("not JSON") << QVariant(QStringLiteral("kaputt")) << StatusSettings();
        QTest::newRow("wrong type inside")
            << QVariant(QStringLiteral(R"({"portsText":80})")) << StatusSettings();
        QTest::newRow("not a text") << QVariant(QStringList{"a", "b"}) << StatusSettings();
    }

    void loadsTheStoredSettings()
    {
        QFETCH(QVariant, stored);
        QFETCH(StatusSettings, expected);
        if (stored.isValid())
            store(stored);
        Fixture fixture;
        QCOMPARE(fixture.monitor->settings(), expected);
        // Creating probes nothing, writes nothing and leaves the stored value alone.
        QTest::qWait(50);
        QVERIFY(fixture.probe->calls.isEmpty());
        QVERIFY(fixture.feedWrites.isEmpty());
        QCOMPARE(storedValue(), stored);
        QVERIFY(fixture.monitor->status().isEmpty());
    }

    void unreadableStoredValueStaysUntilAChange()
    {
        store(QStringLiteral("kaputt"));
        Fixture fixture;
        QCOMPARE(storedValue().toString(), QStringLiteral("kaputt"));
        fixture.monitor->setTailscale(true);
        StatusSettings expected;
        expected.tailscale = true;
        QCOMPARE(storedValue().toString(), QString::fromUtf8(expected.toJson()));
        // A new monitor reads back what was saved.
        Fixture again;
        QCOMPARE(again.monitor->settings(), expected);
    }

    // Texts that begin with U+FEFF come back from the settings file as they were saved.
    void markStartingATextIsKept()
    {
        const QString mark(QChar(0xFEFF));
        StatusSettings settings;
        settings.portsText = mark + QStringLiteral("22");
        settings.hostsText = mark + QStringLiteral("Wiki=https://wiki.example\n") + mark;
        {
            Fixture fixture;
            fixture.monitor->setSettings(settings);
        }
        Fixture again;
        QCOMPARE(again.monitor->settings(), settings);
    }

    void fiveChangesWithinTheDelayGiveFiveSavesAndOneProbe()
    {
        Fixture fixture(200ms);
        QSignalSpy changed(fixture.monitor.get(), &StatusMonitor::settingsChanged);
        QString text;
        for (const QChar c : QStringLiteral("8080,")) {
            text += c;
            fixture.monitor->setPortsText(text);
            QCOMPARE(storedValue().toString(), QString::fromUtf8(withPorts(text).toJson()));
        }
        QCOMPARE(changed.size(), 5);
        QVERIFY(fixture.probe->calls.isEmpty());

        QTRY_COMPARE(fixture.probe->calls.size(), 1);
        QTest::qWait(400);
        QCOMPARE(fixture.probe->calls.size(), 1);
        QCOMPARE(fixture.probe->calls.first().settings, withPorts(QStringLiteral("8080,")));
        QCOMPARE(fixture.feedWrites.size(), 1);
        QCOMPARE(fixture.monitor->status().ports, (QList<WidgetStatus::Port>{{8080, true}}));
    }

    void equalAssignmentStillSavesAndRefreshes()
    {
        Fixture fixture(50ms);
        fixture.monitor->setSettings(fixture.monitor->settings());
        QCOMPARE(storedValue().toString(), QString::fromUtf8(StatusSettings().toJson()));
        QTRY_COMPARE(fixture.probe->calls.size(), 1);
        // The empty result equals the initial empty status: nothing is written.
        QTest::qWait(50);
        QVERIFY(fixture.feedWrites.isEmpty());
    }

    void timerDuringTheWaitSupersedesIt()
    {
        // The timer ticks at 200 and 400 ms, never earlier; the change's own probe would come
        // at 300 ms.
        Fixture fixture(300ms, 200ms);
        fixture.monitor->start();
        fixture.monitor->setPortsText(QStringLiteral("3000"));
        QTRY_COMPARE(fixture.probe->calls.size(), 3);
        const QList<ProbeStandIn::Call> calls = fixture.probe->calls;
        QCOMPARE(calls.at(0).settings, StatusSettings()); // start(): at once, old settings
        QVERIFY2(calls.at(0).atMs < 150, qPrintable(QString::number(calls.at(0).atMs)));
        QCOMPARE(calls.at(1).settings, withPorts(QStringLiteral("3000"))); // the first tick
        QVERIFY2(calls.at(1).atMs >= 200, qPrintable(QString::number(calls.at(1).atMs)));
        // No probe at 300 ms: the next one is the second tick.
        QVERIFY2(calls.at(2).atMs >= 400, qPrintable(QString::number(calls.at(2).atMs)));
    }

    // Neither the wait after a change nor the interval ends early, ever: each of several waits
    // lasts at least its time (a coarse timer ends about half of them early).
    void waitsNeverEndEarly()
    {
        Fixture changes(300ms);
        for (int trial = 0; trial < 8; ++trial) {
            const qint64 changedAt = changes.probe->clock.elapsed();
            changes.monitor->setPortsText(QString::number(trial + 1));
            QTRY_COMPARE(changes.probe->calls.size(), trial + 1);
            const qint64 waited = changes.probe->calls.last().atMs - changedAt;
            QVERIFY2(waited >= 300, qPrintable(QString::number(waited)));
        }

        Fixture ticks(60s, 300ms);
        const qint64 startedAt = ticks.probe->clock.elapsed();
        ticks.monitor->start();
        QTRY_VERIFY_WITH_TIMEOUT(ticks.probe->calls.size() >= 9, 10000);
        for (qsizetype tick = 1; tick < 9; ++tick) {
            const qint64 at = ticks.probe->calls.at(tick).atMs - startedAt;
            QVERIFY2(at >= 300 * tick, qPrintable(QStringLiteral("tick %1 at %2").arg(tick).arg(at)));
        }
    }

    void directRefreshSupersedesAWaitingOne()
    {
        Fixture fixture(150ms);
        fixture.monitor->setPortsText(QStringLiteral("22"));
        fixture.monitor->refresh();
        QTRY_COMPARE(fixture.probe->calls.size(), 1);
        QTest::qWait(300);
        QCOMPARE(fixture.probe->calls.size(), 1);
        QCOMPARE(fixture.probe->calls.first().settings, withPorts(QStringLiteral("22")));
    }

    void startRefreshesAtOnceAndThenOnTheInterval()
    {
        Fixture fixture(1s, 60ms);
        fixture.monitor->start();
        QVERIFY(fixture.probe->calls.isEmpty()); // a task queued on the main thread
        QTRY_COMPARE(fixture.probe->calls.size(), 1);
        QTRY_VERIFY(fixture.probe->calls.size() >= 3);
    }

    void probeFinishingAfterANewerChangeIsDropped()
    {
        Fixture fixture(100ms);
        fixture.probe->hold = true;
        fixture.monitor->setPortsText(QStringLiteral("1"));
        fixture.monitor->refresh();
        QTRY_COMPARE(fixture.probe->calls.size(), 1);

        fixture.monitor->setPortsText(QStringLiteral("2"));
        fixture.probe->finish(0, ProbeStandIn::statusOf(withPorts(QStringLiteral("1"))));
        QTest::qWait(20);
        QVERIFY(fixture.monitor->status().isEmpty());
        QVERIFY(fixture.feedWrites.isEmpty());

        QTRY_COMPARE(fixture.probe->calls.size(), 2);
        QCOMPARE(fixture.probe->calls.at(1).settings, withPorts(QStringLiteral("2")));
        fixture.probe->finish(1, ProbeStandIn::statusOf(withPorts(QStringLiteral("2"))));
        QTRY_COMPARE(fixture.feedWrites.size(), 1);
        QCOMPARE(fixture.monitor->status().ports, (QList<WidgetStatus::Port>{{2, true}}));
    }

    void probeStillRunningWhenATimerTickCameIsDropped()
    {
        Fixture fixture;
        fixture.probe->hold = true;
        fixture.monitor->refresh();
        fixture.monitor->refresh();
        QTRY_COMPARE(fixture.probe->calls.size(), 2);
        const WidgetStatus newer = ProbeStandIn::statusOf(withPorts(QStringLiteral("2")));
        fixture.probe->finish(1, newer);
        QTRY_COMPARE(fixture.feedWrites.size(), 1);
        // The older probe ends last and is dropped: the newer status stays.
        fixture.probe->finish(0, ProbeStandIn::statusOf(withPorts(QStringLiteral("1"))));
        QTest::qWait(20);
        QCOMPARE(fixture.monitor->status(), newer);
        QCOMPARE(fixture.feedWrites.size(), 1);
    }

    void equalResultWritesNothing()
    {
        Fixture fixture;
        fixture.monitor->refresh();
        QTRY_COMPARE(fixture.probe->calls.size(), 1);
        QTest::qWait(20);
        QVERIFY(fixture.feedWrites.isEmpty()); // empty equals the initial empty status

        fixture.monitor->setPortsText(QStringLiteral("631"));
        QTRY_COMPARE(fixture.feedWrites.size(), 1);
        fixture.monitor->refresh();
        QTRY_COMPARE(fixture.probe->calls.size(), 3);
        QTest::qWait(20);
        QCOMPARE(fixture.feedWrites.size(), 1);
    }

    void displayFlagWritesTheFeedAtOnce()
    {
        Fixture fixture(50ms);
        fixture.probe->hold = false;
        fixture.monitor->setPortsText(QStringLiteral("5432"));
        QTRY_COMPARE(fixture.feedWrites.size(), 1);
        const WidgetStatus published = fixture.monitor->status();

        fixture.monitor->setShowNetwork(false);
        // At once, inside the change, with the old status.
        QCOMPARE(fixture.feedWrites.size(), 2);
        QCOMPARE(fixture.feedWrites.last(), published);
        // The probe after the change finds the same status: no further write.
        QTRY_COMPARE(fixture.probe->calls.size(), 2);
        QTest::qWait(20);
        QCOMPARE(fixture.feedWrites.size(), 2);

        fixture.monitor->setShowDisk(false);
        QCOMPARE(fixture.feedWrites.size(), 3);
        fixture.monitor->setHostsText(QStringLiteral("x"));
        fixture.monitor->setTimeMachine(false);
        QCOMPARE(fixture.feedWrites.size(), 3);
    }

    // The application's own monitor: a real listener probed and written into the real feed.
    void sharedMonitorWritesTheProbedStatusIntoTheFeed()
    {
        CapturingLog log;
        RecordingWidgetCenter center;
        LoopbackServer server(LoopbackServer::http(204, "No Content"));
        const quint16 closed = unusedLoopbackPort();
        StatusMonitor &monitor = StatusMonitor::shared();
        monitor.setPortsText(QStringLiteral("%1 %2").arg(server.port()).arg(closed));
        monitor.setShowDisk(false);
        monitor.refresh();

        QTRY_VERIFY_WITH_TIMEOUT(!monitor.status().isEmpty(), 10000);
        const std::optional<WidgetData> feed = FeedContainer::feed();
        QVERIFY(feed);
        QVERIFY(feed->status);
        const QList<WidgetStatus::Port> expected{{server.port(), true}, {closed, false}};
        QCOMPARE(feed->status->ports, expected);
        QCOMPARE(feed->showDisk, std::optional<bool>(false));
        QCOMPARE(feed->showNetwork, std::optional<bool>(true));
    }
};

QTEST_MAIN(TestStatusMonitor)
#include "tst_statusmonitor.moc"
