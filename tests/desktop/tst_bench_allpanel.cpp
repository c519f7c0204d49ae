// The card's benchmark runs to its end under a real window manager, which gives the focus to
// each window that appears: the benchmark's own windows must not close the card under it.

#include <QProcess>
#include <QTest>

namespace {

QString output(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Whether a window manager has announced itself on the root window.
bool windowManagerRuns()
{
    return output(QStringLiteral("xprop"), {QStringLiteral("-root"),
                                            QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
        .contains(QStringLiteral("window id"));
}

} // namespace

class TestBenchAllPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keystrokeUnderAWindowManager()
    {
        QProcess windowManager;
        windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        QVERIFY2(windowManager.waitForStarted(), "openbox does not start");
        QTRY_VERIFY_WITH_TIMEOUT(windowManagerRuns(), 10000);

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
