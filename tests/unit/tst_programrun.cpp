// Running external programs with a bound: output kept, standard error dropped, a program that
// outlives its bound terminated (also one that ignores SIGTERM).

#include "common/programrun.h"

#include <QElapsedTimer>
#include <QTest>

using namespace std::chrono_literals;

class TestProgramRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void missingProgramDoesNotStart()
    {
        const ProgramRun::Result result = ProgramRun::run(QStringLiteral("/nonexistent/tool"), {});
        QVERIFY(!result.started);
        QVERIFY(result.output.isEmpty());
        QVERIFY(!ProgramRun::run(QString(), {}).started);
    }

    void keepsStandardOutputOnly()
    {
        const ProgramRun::Result result = ProgramRun::run(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("echo out; echo err >&2; echo \"$1\"; exit 3"),
             QStringLiteral("sh"), QStringLiteral("a b; $(no)")});
        QVERIFY(result.started);
        QVERIFY(!result.timedOut);
        QCOMPARE(result.output, QByteArray("out\na b; $(no)\n"));
    }

    void boundEndsAProgramAndKeepsItsOutput_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("sleeps") << QStringLiteral("echo begun; exec sleep 30");
        QTest::newRow("ignores SIGTERM")
            << QStringLiteral("trap '' TERM; echo begun; while :; do sleep 0.05; done");
    }

    void boundEndsAProgramAndKeepsItsOutput()
    {
        QFETCH(QString, script);
        QElapsedTimer clock;
        clock.start();
        const ProgramRun::Result result =
            ProgramRun::run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, 300ms);
        QVERIFY(result.started);
        QVERIFY(result.timedOut);
        QCOMPARE(result.output, QByteArray("begun\n"));
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TestProgramRun)
#include "tst_programrun.moc"
