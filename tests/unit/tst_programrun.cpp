// Running external programs with a bound: output kept (also beyond a pipe's buffer), standard
// error dropped, the exit status, the exact or the inherited environment, a program that
// outlives its bound terminated (also one that ignores SIGTERM), and one that has exited while
// something it left behind still holds its output open.

#include "common/programrun.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

#include <signal.h>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(ProgramRun::Options)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

ProgramRun::Options boundedTo(std::chrono::milliseconds bound)
{
    ProgramRun::Options options;
    options.bound = bound;
    options.killAfter = 300ms;
    return options;
}

} // namespace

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
        QCOMPARE(result.exitCode, 3);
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

    void endings_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<ProgramRun::Options>("options");
        QTest::addColumn<bool>("timedOut");
        QTest::addColumn<std::optional<int>>("exitCode");
        QTest::addColumn<QByteArray>("output");

        const QString sh = QStringLiteral("/bin/sh");
        const QString c = QStringLiteral("-c");
        ProgramRun::Options exact;
        exact.environment = QStringList{QStringLiteral("A=1"), QStringLiteral("B=zwei drei")};
        QTest::newRow("exactly the given environment")
            << QStringLiteral("/usr/bin/env") << QStringList() << exact << false << std::optional(0)
            << QByteArray("A=1\nB=zwei drei\n");
        ProgramRun::Options quiet;
        quiet.captureOutput = false;
        QTest::newRow("output to the null device")
            << sh << QStringList{c, QStringLiteral("echo hidden; exit 4")} << quiet << false
            << std::optional(4) << QByteArray();
        QTest::newRow("ended by a signal of its own")
            << sh << QStringList{c, QStringLiteral("echo x; kill -TERM $$")}
            << ProgramRun::Options() << false << std::optional<int>() << QByteArray("x\n");
        QTest::newRow("terminated at the bound, exit status 0 in its handler")
            << sh
            << QStringList{c, QStringLiteral("trap 'exit 0' TERM; while :; do sleep 0.05; done")}
            << boundedTo(200ms) << true << std::optional<int>() << QByteArray();
        ProgramRun::Options stubborn = boundedTo(200ms);
        stubborn.captureOutput = false;
        QTest::newRow("ignores the request, not read")
            << sh << QStringList{c, QStringLiteral("trap '' TERM; while :; do sleep 0.05; done")}
            << stubborn << true << std::optional<int>() << QByteArray();
    }

    void endings()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(ProgramRun::Options, options);
        QFETCH(bool, timedOut);
        QFETCH(std::optional<int>, exitCode);
        QFETCH(QByteArray, output);
        const ProgramRun::Result result = ProgramRun::run(program, arguments, options);
        QVERIFY(result.started);
        QCOMPARE(result.timedOut, timedOut);
        QCOMPARE(result.exitCode, exitCode);
        QCOMPARE(result.output, output);
        QCOMPARE(result.succeeded(), exitCode == 0);
    }

    void outputLargerThanAPipe()
    {
        const ProgramRun::Result result =
            ProgramRun::run(QStringLiteral("/bin/sh"),
                            {QStringLiteral("-c"), QStringLiteral("head -c 3000000 /dev/zero")});
        QVERIFY(result.succeeded());
        QCOMPARE(result.output, QByteArray(3000000, '\0'));
    }

    void inheritedEnvironment()
    {
        qputenv("ZANDRIT_PROGRAM_RUN_PROBE", "da");
        const ProgramRun::Result result = ProgramRun::run(QStringLiteral("/usr/bin/env"), {});
        qunsetenv("ZANDRIT_PROGRAM_RUN_PROBE");
        QVERIFY(result.succeeded());
        QVERIFY(result.output.contains("\nZANDRIT_PROGRAM_RUN_PROBE=da\n"));
    }

    // The program has exited, but a process it started in the background keeps the pipe open:
    // the output so far and the exit status count, and nobody waits for that process.
    void exitedButOutputHeldOpen()
    {
        const ProgramRun::Result result =
            ProgramRun::run(QStringLiteral("/bin/sh"),
                            {QStringLiteral("-c"), QStringLiteral("sleep 5 & echo $!")}, 300ms);
        QVERIFY(!result.timedOut);
        QCOMPARE(result.exitCode, 0);
        const int left = result.output.trimmed().toInt();
        QVERIFY(left > 0);
        QVERIFY(QFileInfo::exists(QStringLiteral("/proc/%1").arg(left)));
        ::kill(left, SIGKILL);
    }
};

QTEST_GUILESS_MAIN(TestProgramRun)
#include "tst_programrun.moc"
