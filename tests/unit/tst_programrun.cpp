// Running external programs with a bound: output kept (also beyond a pipe's buffer), standard
// error dropped, the exit status, the exact or the inherited environment, signals as a fresh
// program has them, a program that outlives its bound terminated (also one that ignores
// SIGTERM), one that has exited while something it left behind still holds its output open, and
// a program that ends with the process that ran it, killed or ended from another thread.

#include "common/programrun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(ProgramRun::Options)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// Whether the process `pid` runs (not ended, not a zombie); a zombie is collected here, as this
// process takes in the orphans.
bool runs(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = file.readAll();
    if (stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z") {
        ::waitpid(pid, nullptr, WNOHANG);
        return false;
    }
    return true;
}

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

    // Started with SIGINT ignored and SIGUSR1 blocked here, as a terminal's job control or a
    // library may leave them: the program gets neither.
    void freshSignals()
    {
        std::signal(SIGINT, SIG_IGN);
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGUSR1);
        pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
        const ProgramRun::Result result =
            ProgramRun::run(QStringLiteral("/bin/grep"),
                            {QStringLiteral("-E"), QStringLiteral("^Sig(Ign|Blk)"),
                             QStringLiteral("/proc/self/status")});
        pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr);
        std::signal(SIGINT, SIG_DFL);
        QVERIFY(result.succeeded());
        // The standard signals 1 to 31 (glibc sets up its own two internal ones anew).
        const QList<QByteArray> lines = result.output.trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        for (const QByteArray &line : lines) {
            bool hex = false;
            QCOMPARE(line.mid(line.indexOf('\t') + 1).toULongLong(&hex, 16) & 0x7fffffffULL, 0ULL);
            QVERIFY2(hex, line.constData());
        }
    }

    // A program still running when the process that ran it ends, however it ends, ends too:
    // here one blocked on a FIFO nobody writes to, run by a process of its own that is killed,
    // or ends from another thread while the run waits.
    void endsWithTheProcess_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("killed") << true;
        QTest::newRow("ended from another thread") << false;
    }

    void endsWithTheProcess()
    {
        QFETCH(bool, killed);
        QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        const QTemporaryDir dir;
        const QByteArray fifo = QFile::encodeName(dir.path() + QStringLiteral("/fifo"));
        const QString pidFile = dir.path() + QStringLiteral("/pid");
        const QString end = dir.path() + QStringLiteral("/end");
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);

        const pid_t runner = ::fork();
        if (runner == 0) {
            if (!killed) {
                std::thread([end] {
                    while (!QFile::exists(end))
                        ::usleep(1000);
                    ::_exit(0);
                }).detach();
            }
            ProgramRun::run(QStringLiteral("/bin/sh"),
                            {QStringLiteral("-c"), QStringLiteral("echo $$ > \"$1.part\"; "
                                                                  "mv \"$1.part\" \"$1\"; "
                                                                  "exec cat \"$2\""),
                             QStringLiteral("sh"), pidFile, QFile::decodeName(fifo)},
                            std::chrono::hours(1));
            ::_exit(1);
        }
        QVERIFY(runner > 0);
        QTRY_VERIFY(QFile::exists(pidFile));
        const pid_t program = pid_t(TestProgramRun::readAll(pidFile).trimmed().toInt());
        QVERIFY(program > 0);
        QVERIFY(runs(program));

        if (killed)
            QCOMPARE(::kill(runner, SIGKILL), 0);
        else
            QVERIFY(QFile(end).open(QIODevice::WriteOnly));
        int status = 0;
        QCOMPARE(::waitpid(runner, &status, 0), runner);
        const bool ended = QTest::qWaitFor([program] { return !runs(program); }, 10000);
        if (!ended) {
            const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            ::kill(program, SIGKILL);
        }
        QVERIFY2(ended, "the program outlived the process that ran it");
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
private:
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

QTEST_GUILESS_MAIN(TestProgramRun)
#include "tst_programrun.moc"
