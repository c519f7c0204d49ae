// Programs started on their own (the terminal of a command entry, an executable, an AppImage):
// what the program is given, that it runs in a session of its own with default signal handling,
// that it is collected when it ends (no zombie), whether started from the main thread or
// another, and the reasons when it cannot start.

#include "platform/linux/detachedstart.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTest>
#include <csignal>
#include <thread>

namespace {

// A program that notes, in the file named by its first argument, each further argument on a
// line, then its folder, the value of ZANDRIT_PROBE, its process and session ids, and the
// signals it ignores and blocks (hexadecimal masks from the kernel). The shell reads its own
// masks itself: a command it forks could read them while the shell blocks every signal around
// that fork.
const QByteArray probe = "#!/bin/sh\n"
                         "out=$1; shift\n"
                         "{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done\n"
                         "  pwd\n"
                         "  printf '%s\\n' \"${ZANDRIT_PROBE-unset}\"\n"
                         "  echo $$\n"
                         "  cut -d' ' -f6 /proc/$$/stat\n"
                         "  while IFS= read -r l; do case $l in SigIgn:*) echo \"${l#*:\t}\";; esac;"
                         "  done < /proc/$$/status\n"
                         "  while IFS= read -r l; do case $l in SigBlk:*) echo \"${l#*:\t}\";; esac;"
                         "  done < /proc/$$/status\n"
                         "} > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n";

struct Notes
{
    QStringList arguments;
    QString folder;
    QString variable;
    qint64 pid = 0;
    qint64 session = 0;
    QString ignored;
    QString blocked;
};

Notes readNotes(const QString &path, qsizetype argumentCount)
{
    const QStringList lines = QString::fromUtf8(TestHome::readFile(path)).split(QLatin1Char('\n'));
    Notes notes;
    notes.arguments = lines.mid(0, argumentCount);
    notes.folder = lines.value(argumentCount);
    notes.variable = lines.value(argumentCount + 1);
    notes.pid = lines.value(argumentCount + 2).toLongLong();
    notes.session = lines.value(argumentCount + 3).toLongLong();
    notes.ignored = lines.value(argumentCount + 4);
    notes.blocked = lines.value(argumentCount + 5);
    return notes;
}

// Whether the process `pid` is gone entirely: ended and collected, not a zombie.
bool collected(qint64 pid)
{
    return !QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}

} // namespace

class TestDetachedStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        TestHome::writeProgram(m_program, probe);
        QDir().mkpath(m_folder);
    }

    void startsProgram_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<bool>("fromThread");

        QTest::newRow("arguments as given, no shell")
            << QStringList{QStringLiteral("a b"), QStringLiteral("$HOME"), QString(),
                           QStringLiteral("'\"; touch pwned"), QStringLiteral("Grüße")}
            << QStringList() << QStringLiteral("unset") << false;
        QTest::newRow("an environment of its own")
            << QStringList() << QStringList{QStringLiteral("ZANDRIT_PROBE=x y")}
            << QStringLiteral("x y") << false;
        QTest::newRow("started on another thread")
            << QStringList{QStringLiteral("one")} << QStringList() << QStringLiteral("unset")
            << true;
    }

    // Started with SIGINT ignored and SIGUSR1 blocked here, as a terminal's job control or a
    // library may leave them: the program gets neither.
    void startsProgram()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(QString, variable);
        QFETCH(bool, fromThread);

        const QString notesFile = m_home.path() + QStringLiteral("/notes");
        QFile::remove(notesFile);
        const QStringList given = QStringList{notesFile} + arguments;
        std::signal(SIGINT, SIG_IGN);
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGUSR1);
        pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
        QString error;
        if (fromThread) {
            std::thread([&] {
                error = DetachedStart::start(m_program, given, m_folder, environment);
            }).join();
        } else {
            error = DetachedStart::start(m_program, given, m_folder, environment);
        }
        pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr);
        std::signal(SIGINT, SIG_DFL);
        QCOMPARE(error, QString());

        QTRY_VERIFY(QFile::exists(notesFile));
        const Notes notes = readNotes(notesFile, arguments.size());
        QCOMPARE(notes.arguments, arguments);
        QCOMPARE(notes.folder, m_folder);
        QCOMPARE(notes.variable, variable);
        QCOMPARE(notes.session, notes.pid);
        // The standard signals 1 to 31; glibc's spawn leaves its own two internal signals
        // (32, 33) ignored, which every glibc program sets up again when it needs them.
        constexpr qulonglong standardSignals = 0x7fffffff;
        bool hex = false;
        QCOMPARE(notes.ignored.toULongLong(&hex, 16) & standardSignals, 0ULL);
        QVERIFY2(hex, qPrintable(notes.ignored));
        QCOMPARE(notes.blocked.toULongLong(&hex, 16), 0ULL);
        QVERIFY2(hex, qPrintable(notes.blocked));
        QVERIFY(!QFile::exists(m_folder + QStringLiteral("/pwned")));
        QTRY_VERIFY2(collected(notes.pid), "the ended program is left as a zombie");
    }

    void cannotStart_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("folder");
        QTest::newRow("no such program") << QStringLiteral("/nonexistent/tool") << QString();
        QTest::newRow("not executable") << QStringLiteral("plain.txt") << QString();
        QTest::newRow("a format the system cannot run") << QStringLiteral("garbage") << QString();
        QTest::newRow("no such folder") << QString() << QStringLiteral("/nonexistent/folder");
    }

    void cannotStart()
    {
        QFETCH(QString, program);
        QFETCH(QString, folder);
        TestHome::writeFile(m_home.path() + QStringLiteral("/plain.txt"), "#!/bin/sh\n");
        TestHome::writeProgram(m_home.path() + QStringLiteral("/garbage"), "\x7f"
                                                                           "ELF garbage");
        if (program.isEmpty())
            program = m_program;
        else if (!program.startsWith(QLatin1Char('/')))
            program = m_home.path() + QLatin1Char('/') + program;
        const QString notesFile = m_home.path() + QStringLiteral("/never");

        const QString error =
            DetachedStart::start(program, {notesFile}, folder.isEmpty() ? m_folder : folder);
        QVERIFY(!error.isEmpty());
        QTest::qWait(100);
        QVERIFY(!QFile::exists(notesFile));
    }

private:
    TestHome m_home;
    QString m_program = m_home.path() + QStringLiteral("/bin/probe");
    QString m_folder = m_home.path() + QStringLiteral("/Arbeit mit Leerzeichen");
};

QTEST_GUILESS_MAIN(TestDetachedStart)
#include "tst_detachedstart.moc"
