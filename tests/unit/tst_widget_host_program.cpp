// The widget host program where there is no session bus (and no display: offscreen). It still
// runs: it places its first widget and keeps running on its own timer.

#include "support/testhome.h"
#include "widget/placements.h"

#include <QProcess>
#include <QTest>

class TestWidgetHostProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsWithoutSessionBus()
    {
        TestHome home;
        QVERIFY(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
        QProcess host;
        host.start(QStringLiteral(ZANDRIT_WIDGET_BINARY), {});
        QVERIFY(host.waitForStarted());

        QTRY_COMPARE_WITH_TIMEOUT(Placements().load().size(), 1, 10000);
        QCOMPARE(Placements().load().first().family, WidgetFamily::Large);
        QVERIFY(!host.waitForFinished(500));
        QCOMPARE(host.state(), QProcess::Running);
        host.terminate();
        QVERIFY(host.waitForFinished(5000));
        QVERIFY2(!host.readAllStandardError().contains("läuft bereits"), "no bus is no rival");
    }
};

QTEST_GUILESS_MAIN(TestWidgetHostProgram)
#include "tst_widget_host_program.moc"
