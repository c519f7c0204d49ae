// The card's benchmark runs to its end under a real window manager, which gives the focus to
// each window that appears: the benchmark's own windows must not close the card under it.

#include "support/traysession.h"

#include <QProcess>
#include <QTest>

class TestBenchAllPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keystrokeUnderAWindowManager()
    {
        QProcess windowManager;
        windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        QVERIFY2(windowManager.waitForStarted(), "openbox does not start");
        QTRY_VERIFY_WITH_TIMEOUT(TraySession::windowManagerRuns(), 10000);

        QProcess bench;
        bench.setProcessChannelMode(QProcess::MergedChannels);
        bench.start(QStringLiteral(BENCH_ALLPANEL),
                    {QStringLiteral("2"), QStringLiteral("keystroke")});
        QVERIFY(bench.waitForStarted());
        QVERIFY(bench.waitForFinished(300000));
        const QString printed = QString::fromUtf8(bench.readAll());
        QCOMPARE(bench.exitStatus(), QProcess::NormalExit);
        QVERIFY2(bench.exitCode() == 0, qPrintable(printed));
        QVERIFY2(printed.contains(QStringLiteral("one letter typed")), qPrintable(printed));
        QVERIFY2(printed.contains(QStringLiteral("floor: Backspace in a bare line edit")),
                 qPrintable(printed));

        windowManager.terminate();
        windowManager.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(TestBenchAllPanel)
#include "tst_bench_allpanel.moc"
