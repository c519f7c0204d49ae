// The reload request on a real session bus: a stand-in for the widget host sees one
// ReloadTimelines("ZandritWidget") per change of the store, after the feed is in place; without a
// host nothing is logged; a host that does not answer never holds up the writer.

#include "core/store.h"

#include "core/widgetsync.h"
#include "platform/storedhotkeys.h"
#include "platform/widgetcenter.h"
#include "shared/widgethostbus.h"
#include "support/capturinglog.h"
#include "support/feedcontainer.h"
#include "support/recordingwidgethost.h"
#include "support/testhotkeys.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <signal.h>

namespace {

const QString widgetKind = QStringLiteral("ZandritWidget");

LaunchItem named(const QString &name)
{
    LaunchItem item;
    item.name = name;
    return item;
}

// Qt's own warnings and errors while it is alive.
class QtMessages
{
public:
    QtMessages() { m_previous = qInstallMessageHandler(&QtMessages::record); }
    ~QtMessages() { qInstallMessageHandler(m_previous); }

    static QStringList &lines()
    {
        static QStringList recorded;
        return recorded;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type != QtDebugMsg && type != QtInfoMsg)
            lines().append(text);
    }

    QtMessageHandler m_previous = nullptr;
};

// Whether someone owns the widget host's name now.
bool hostOnBus()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(
        WidgetHostBus::serviceName());
}

} // namespace

class TestWidgetCenter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(QDBusConnection::sessionBus().isConnected()); }

    void storeChangeAsksHostOnce()
    {
        CapturingLog log;
        TestHotKeys hotKeys;
        RecordingWidgetHost host;
        QVERIFY(host.isRegistered());
        QStringList feedAtCall;
        host.onReload = [&](const QString &) { feedAtCall = FeedContainer::feedNames(); };

        Store store(Store::defaultFilePath());
        QTRY_COMPARE(host.kinds, QStringList{widgetKind});
        host.kinds.clear();

        store.setItems({named(QStringLiteral("Neu"))});
        // Calls from one sender arrive in order: once the marker is in, every request the change
        // made is in too.
        WidgetCenter::shared().reloadTimelines(QStringLiteral("marker"));
        QTRY_COMPARE(host.kinds.size(), 2);
        QCOMPARE(host.kinds, QStringList({widgetKind, QStringLiteral("marker")}));
        QCOMPARE(feedAtCall, QStringList{QStringLiteral("Neu")});
        QCOMPARE(log.lines, QStringList());
    }

    // Without a host the request finds no one: nothing is logged by us or by Qt, and the feed
    // is written all the same.
    void withoutHostNothingIsLogged()
    {
        QVERIFY(!hostOnBus());
        CapturingLog log;
        QtMessages messages;
        QtMessages::lines().clear();

        WidgetSync::sync({}, {named(QStringLiteral("Allein"))});
        // A round trip to the bus after the request: its error answer has come back by then.
        QVERIFY(!hostOnBus());
        QCoreApplication::processEvents();

        QCOMPARE(FeedContainer::feedNames(), QStringList{QStringLiteral("Allein")});
        QCOMPARE(log.lines, QStringList());
        QCOMPARE(QtMessages::lines(), QStringList());
    }

    // A host that owns the name but does not answer (stopped) does not hold up the writer: the
    // request waits in the bus and the host gets it once it runs again.
    void stoppedHostDoesNotHoldUpTheWriter()
    {
        CapturingLog log;
        QProcess standIn;
        standIn.start(QStringLiteral(WIDGET_HOST_STAND_IN), QStringList());
        QVERIFY(standIn.waitForStarted());
        QVERIFY(standIn.waitForReadyRead(10000));
        QCOMPARE(standIn.readLine(), QByteArray("ready\n"));
        const auto pid = standIn.processId();
        QCOMPARE(::kill(pid, SIGSTOP), 0);

        QElapsedTimer timer;
        timer.start();
        WidgetSync::sync({}, {named(QStringLiteral("Eins"))});
        const qint64 elapsed = timer.elapsed();

        QCOMPARE(::kill(pid, SIGCONT), 0);
        // A call that waited for the answer would have waited out the bus's 25 s time-out.
        QVERIFY2(elapsed < 10000, qPrintable(QString::number(elapsed)));
        QVERIFY(standIn.waitForReadyRead(10000));
        QCOMPARE(standIn.readLine(), QByteArray("ReloadTimelines ZandritWidget\n"));
        QCOMPARE(log.lines, QStringList());

        standIn.terminate();
        QVERIFY(standIn.waitForFinished(10000));
    }
};

QTEST_MAIN(TestWidgetCenter)
#include "tst_widgetcenter.moc"
