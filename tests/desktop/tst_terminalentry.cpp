// A desktop entry with Terminal=true, started as an application entry through the real Linux
// workspace: it runs in the terminal that Zandrit uses for its own command entries (the
// platform's default terminal; where none is installed, the first of Zandrit's table on PATH,
// here a stand-in named "foot", which GLib does not know), with its Exec line filled in, in its
// folder, marked as started from the entry (also when Zandrit itself was launched from one), and
// known as the entry's running application.

#include "core/launcher.h"
#include "core/runningmonitor.h"
#include "platform/defaults.h"
#include "platform/runningapps.h"

#include "support/fakeprograms.h"
#include "support/idlers.h"
#include "support/recordingalerts.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace std::chrono_literals;

constexpr int runTimeout = 20000;

void writeProgram(const QString &path, const QByteArray &script)
{
    TestHome::writeFile(path, script);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

class TestTerminalEntry : public QObject
{
    Q_OBJECT

public:
    // Before any entry is made: the default terminal is looked up once, with this PATH.
    TestTerminalEntry() { qputenv("PATH", QFile::encodeName(bin()) + ':' + qgetenv("PATH")); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The entry's program writes its folder, how it was marked, then its arguments.
        writeProgram(bin() + QStringLiteral("/zandrit-entry-program"),
                     "#!/bin/sh\n"
                     "{ pwd; printf '%s\\n' \"$GIO_LAUNCHED_DESKTOP_FILE\";"
                     " for a; do printf '%s\\0' \"$a\"; done; }"
                     " > '"
                         + QFile::encodeName(record()) + ".tmp'\nmv '" + QFile::encodeName(record())
                         + ".tmp' '" + QFile::encodeName(record()) + "'\n");
        // The stand-in terminal records how it was called and runs what follows.
        writeProgram(bin() + QStringLiteral("/foot"), "#!/bin/sh\nprintf '%s\\0' \"$@\" > '"
                                                          + QFile::encodeName(terminalRecord())
                                                          + "'\nexec \"$@\"\n");
        QDir().mkpath(QDir::homePath() + QStringLiteral("/work"));
    }

    void cleanup()
    {
        QFile::remove(record());
        QFile::remove(terminalRecord());
    }

    void runsInZandritsTerminal_data()
    {
        QTest::addColumn<QString>("lines");    // of the [Desktop Entry] group after Type and Name
        QTest::addColumn<QStringList>("argv"); // what the program gets
        QTest::addColumn<QString>("folder");   // relative to the home folder

        QTest::newRow("field codes filled in")
            << "Exec=zandrit-entry-program \"a b\" %U %f %i x%%y %c %k\nIcon=zandrit-icon\n"
            << QStringList{"a b", "--icon", "zandrit-icon", "x%y", "Tool", "@ENTRY@"} << "";
        QTest::newRow("in the entry's folder") << "Exec=zandrit-entry-program\nPath=@HOME@/work\n"
                                               << QStringList() << "work";
        QTest::newRow("program by its path, a quote in an argument")
            << "Exec=@BIN@/zandrit-entry-program \"it's\"\n"
            << QStringList{"it's"} << "";
    }

    void runsInZandritsTerminal()
    {
        QFETCH(QString, lines);
        QFETCH(QStringList, argv);
        QFETCH(QString, folder);
        RecordingAlerts alerts;
        const QString entry = m_dir.path() + QStringLiteral("/apps/tool.desktop");
        const auto expand = [&](QString text) {
            return text.replace(QStringLiteral("@HOME@"), QDir::homePath())
                .replace(QStringLiteral("@BIN@"), bin())
                .replace(QStringLiteral("@ENTRY@"), entry);
        };
        TestHome::writeFile(entry, "[Desktop Entry]\nType=Application\nName=Tool\nTerminal=true\n"
                                       + expand(lines).toUtf8());
        LaunchItem item;
        item.name = QStringLiteral("Tool");
        item.kind = LaunchKind::Application;
        item.appPath = entry;

        Launcher::run(item);

        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record()), runTimeout);
        const QByteArray recorded = TestHome::readFile(record());
        const QList<QByteArray> head = recorded.split('\n');
        QCOMPARE(QString::fromUtf8(head.at(0)),
                 QDir::homePath() + (folder.isEmpty() ? QString() : u'/' + folder));
        QCOMPARE(QString::fromUtf8(head.at(1)), entry);
        QStringList expected;
        for (const QString &argument : argv)
            expected << expand(argument);
        QCOMPARE(FakePrograms::splitAtNul(recorded.mid(head.at(0).size() + head.at(1).size() + 2)),
                 expected);
        QCOMPARE(alerts.shown, QStringList());

        // Where no default terminal is installed, the stand-in was chosen; it got the program
        // and its arguments as words of their own.
        if (Defaults::terminalAppPath() == bin() + QStringLiteral("/foot")) {
            const QStringList called =
                FakePrograms::splitAtNul(TestHome::readFile(terminalRecord()));
            QVERIFY2(!called.isEmpty() && called.first().endsWith(u"zandrit-entry-program"),
                     qPrintable(called.join(u' ')));
            QCOMPARE(called.mid(1), expected);
        }
    }

    // Zandrit started from a desktop menu carries the marks of its own launch; the terminal and
    // the entry's program get none of them but the entry's own, so the program is known as the
    // entry's application, and the entry has its running mark.
    void programIsTheEntrysWhenZandritWasLaunched()
    {
        RecordingAlerts alerts;
        Idlers idlers;
        const auto apps = RunningApps::create(50ms);
        const ScopedService<RunningApps> scope(apps.get());
        const QString label = Idlers::uniqueLabel(QStringLiteral("terminal"));
        const QString entry =
            m_dir.path() + QStringLiteral("/apps/") + label + QStringLiteral(".desktop");
        TestHome::writeFile(entry, "[Desktop Entry]\nType=Application\nName=Idle\nTerminal=true\n"
                                   "Exec='"
                                       + QFile::encodeName(Idlers::program()) + "' "
                                       + label.toUtf8() + '\n');
        LaunchItem item;
        item.name = QStringLiteral("Idle");
        item.kind = LaunchKind::Application;
        item.appPath = entry;

        qputenv("GIO_LAUNCHED_DESKTOP_FILE", "/usr/share/applications/zandrit.desktop");
        qputenv("GIO_LAUNCHED_DESKTOP_FILE_PID",
                QByteArray::number(QCoreApplication::applicationPid()));
        Launcher::run(item);
        qunsetenv("GIO_LAUNCHED_DESKTOP_FILE");
        qunsetenv("GIO_LAUNCHED_DESKTOP_FILE_PID");

        QTRY_VERIFY_WITH_TIMEOUT(idlers.pid(label) > 0, runTimeout);
        const qint64 pid = idlers.pid(label);
        const auto listed = [&] {
            const QList<RunningApplication> running = apps->runningApplications();
            for (const RunningApplication &app : running) {
                if (app.processId == pid)
                    return app;
            }
            return RunningApplication();
        };
        QTRY_COMPARE_WITH_TIMEOUT(listed().processId, pid, runTimeout);
        QCOMPARE(listed().bundleIdentifier, label);
        QVERIFY(RunningMonitor::isRunning(item));
        QCOMPARE(alerts.shown, QStringList());
        idlers.end(label);
        QTRY_VERIFY_WITH_TIMEOUT(!RunningMonitor::isRunning(item), runTimeout);
    }

private:
    QString bin() const { return m_dir.path() + QStringLiteral("/bin"); }
    QString record() const { return m_dir.path() + QStringLiteral("/program-record"); }
    QString terminalRecord() const { return m_dir.path() + QStringLiteral("/terminal-record"); }

    QTemporaryDir m_dir;
};

QTEST_MAIN(TestTerminalEntry)
#include "tst_terminalentry.moc"
