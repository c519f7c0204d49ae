// The port dialogs with real servers on loopback ports, the real lsof and ps, and recording
// stand-ins for the alerts, notifications and workspace: who is offered, the texts, and ending
// a process with SIGTERM, the checks and the SIGKILL question.

#include "core/portcontrol.h"

#include "core/statusmonitor.h"
#include "support/capturinglog.h"
#include "support/loopbackserver.h"
#include "support/recordingalerts.h"
#include "support/recordingnotifications.h"
#include "support/recordingwidgetcenter.h"
#include "support/recordingworkspace.h"
#include "support/testhome.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const QString endButton = QStringLiteral("Prozess beenden");
const QString openButton = QStringLiteral("Seite öffnen");
const QString cancelButton = QStringLiteral("Abbrechen");
const QString hardButton = QStringLiteral("Hart beenden");
const QString parentNote =
    QStringLiteral("Elternprozess: %1 (PID %2). Er wird nicht beendet und kann den Server neu "
                   "starten.");

template <typename T>
void await(const QFuture<T> &future)
{
    const QDeadlineTimer deadline(30s);
    while (!future.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!future.isFinished())
        qFatal("the dialog did not finish");
}

bool alive(qint32 pid)
{
    // A zombie child of the test counts as gone.
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = status.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.size() > close + 2 && text.at(close + 2) != 'Z';
}

// A server of the test program (see portserver.cpp), started directly, from a shell, adopted
// by the system's reaper, or as another user. It is ended when the object goes.
class Server
{
public:
    enum class Start { Direct, FromShell, Adopted };

    Server(int port, const QString &families, Start start = Start::Direct,
           const QStringList &extra = {})
    {
        pidFile = m_dir.filePath(QStringLiteral("pid"));
        QStringList arguments = QStringList{QString::number(port), families, pidFile} + extra;
        if (start == Start::Adopted)
            arguments << QStringLiteral("--daemon");
        if (start == Start::FromShell) {
            // "; true" keeps the shell waiting as the server's parent.
            m_process.start(QStringLiteral("/bin/sh"),
                            QStringList{QStringLiteral("-c"), QStringLiteral("\"$0\" \"$@\"; true"),
                                        QStringLiteral(PORTSERVER)}
                                + arguments);
        } else {
            m_process.start(QStringLiteral(PORTSERVER), arguments);
        }
        pid = waitForPid(pidFile);
    }

    // Started as `prefix` (a program and its arguments) followed by the server's command line;
    // the server binary is `binary` and its pid file goes to `pidFile`.
    Server(const QStringList &prefix, const QString &binary, int port, const QString &pidFile)
    {
        m_process.start(prefix.first(), prefix.mid(1)
                                            + QStringList{binary, QString::number(port),
                                                          QStringLiteral("4"), pidFile});
        pid = waitForPid(pidFile);
    }

    ~Server()
    {
        if (pid > 1)
            ::kill(pid, SIGKILL);
        m_process.kill();
        m_process.waitForFinished(2000);
    }

    qint32 pid = 0;
    QString pidFile;

private:
    qint32 waitForPid(const QString &pidFile)
    {
        const QDeadlineTimer deadline(10s);
        while (!deadline.hasExpired()) {
            QFile file(pidFile);
            if (file.open(QIODevice::ReadOnly))
                return file.readAll().trimmed().toInt();
            QTest::qWait(10);
        }
        qFatal("portserver did not start");
    }

    QTemporaryDir m_dir;
    QProcess m_process;
};

// lsof behind a script that counts its runs.
class CountedLsof
{
public:
    CountedLsof()
    {
        QFile script(path());
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\necho run >> '" + m_dir.filePath(QStringLiteral("runs")).toUtf8()
                     + "'\nexec /usr/bin/lsof \"$@\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString path() const { return m_dir.filePath(QStringLiteral("lsof")); }

    int runs() const
    {
        QFile log(m_dir.filePath(QStringLiteral("runs")));
        return log.open(QIODevice::ReadOnly) ? static_cast<int>(log.readAll().count('\n')) : 0;
    }

private:
    QTemporaryDir m_dir;
};

struct Fixture
{
    Fixture()
    {
        options.check = 100ms;
        options.afterKill = 100ms;
        options.lsof = lsof.path();
    }

    TestHome home;
    CapturingLog log;
    RecordingWidgetCenter center;
    RecordingAlerts alerts;
    RecordingNotifications notifications;
    RecordingWorkspace workspace;
    CountedLsof lsof;
    PortControl::Options options;
    int port = unusedLoopbackPort();
};

QString selfName()
{
    return QCoreApplication::applicationFilePath().section(u'/', -1);
}

} // namespace

class TestPortControl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void executableName_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("name");
        QTest::newRow("path and arguments") << "/usr/bin/node server.js --port 3000"
                                            << "node";
        QTest::newRow("plain word") << "python3 -m http.server"
                                    << "python3";
        QTest::newRow("blanks before") << "   /usr/bin/ruby  app.rb"
                                       << "ruby";
        QTest::newRow("blank inside the path") << "/opt/My App/bin/app --x"
                                               << "My";
        QTest::newRow("trailing slash") << "/usr/local/bin/ -x"
                                        << "bin";
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blanks only") << "   "
                                     << "";
        QTest::newRow("tab is no separator") << "/bin/a\tb c"
                                             << "a\tb";
    }

    void executableName()
    {
        QFETCH(QString, command);
        QFETCH(QString, name);
        QCOMPARE(PortControl::executableName(command), name);
    }

    void describesAProcessThatIsGone()
    {
        Fixture fixture;
        const PortProcess process = PortControl::describe(2000000000, fixture.options);
        QCOMPARE(process, (PortProcess{2000000000, QStringLiteral("Prozess"), {}, 0, {}}));
    }

    // What the dialog of a listening server says, by how the server was started.
    void dialogTexts_data()
    {
        QTest::addColumn<QString>("families");
        QTest::addColumn<int>("start");
        QTest::newRow("IPv4 and IPv6, listed once; parent the test")
            << "46" << int(Server::Start::Direct);
        QTest::newRow("from a shell: the shell is the parent")
            << "4" << int(Server::Start::FromShell);
        QTest::newRow("adopted: no parent line") << "6" << int(Server::Start::Adopted);
    }

    void dialogTexts()
    {
        QFETCH(QString, families);
        QFETCH(int, start);
        Fixture fixture;
        const Server server(fixture.port, families, Server::Start(start));

        const QList<PortProcess> found = PortControl::find(fixture.port, fixture.options);
        QCOMPARE(found.size(), 1);
        const PortProcess &process = found.first();
        QCOMPARE(process.pid, server.pid);
        QCOMPARE(process.name, QStringLiteral("portserver"));
        QVERIFY2(process.command.startsWith(
                     QStringLiteral(PORTSERVER " %1 %2 ").arg(fixture.port).arg(families)),
                 qPrintable(process.command));

        QString parentLine;
        switch (Server::Start(start)) {
        case Server::Start::Direct:
            QCOMPARE(process.parentPID, qint32(getpid()));
            QCOMPARE(process.parentName, selfName());
            parentLine = QStringLiteral("\n\n") + parentNote.arg(selfName()).arg(getpid());
            break;
        case Server::Start::FromShell:
            QVERIFY(process.parentPID > 1 && process.parentPID != getpid());
            QCOMPARE(process.parentName, QStringLiteral("sh"));
            parentLine = QStringLiteral("\n\n") + parentNote.arg("sh").arg(process.parentPID);
            break;
        case Server::Start::Adopted:
            if (process.parentPID != 1)
                QSKIP("orphans are adopted by a subreaper here, not by process 1");
            QCOMPARE(process.parentName, QString());
            break;
        }

        await(PortControl::handleClick(fixture.port, fixture.options)); // answered "Abbrechen"

        QCOMPARE(fixture.alerts.asked.size(), 1);
        const RecordingAlerts::Question &question = fixture.alerts.asked.first();
        QCOMPARE(question.style, Alerts::Style::Warning);
        QCOMPARE(question.message,
                 QStringLiteral("Port %1: portserver (PID %2)").arg(fixture.port).arg(server.pid));
        QCOMPARE(question.informative, process.command + parentLine);
        QCOMPARE(question.buttons, QStringList({endButton, openButton, cancelButton}));
        QVERIFY(alive(server.pid));
        QVERIFY(fixture.notifications.posted.isEmpty());
        QVERIFY(fixture.workspace.requests.isEmpty());
    }

    void twoServersOnOnePort()
    {
        Fixture fixture;
        const Server first(fixture.port, QStringLiteral("4"));
        const Server second(fixture.port, QStringLiteral("6"));

        const QList<PortProcess> found = PortControl::find(fixture.port, fixture.options);
        QCOMPARE(found.size(), 2);
        QCOMPARE((QSet<qint32>{found.at(0).pid, found.at(1).pid}),
                 (QSet<qint32>{first.pid, second.pid}));

        fixture.alerts.answers = {openButton};
        await(PortControl::handleClick(fixture.port, fixture.options));

        const RecordingAlerts::Question &question = fixture.alerts.asked.first();
        QCOMPARE(
            question.message,
            QStringLiteral("Port %1: portserver (PID %2)").arg(fixture.port).arg(found.at(0).pid));
        const QString others =
            QStringLiteral("\n\nWeitere Prozesse auf diesem Port: portserver (%1)\n\n")
                .arg(found.at(1).pid);
        QVERIFY2(question.informative.startsWith(found.at(0).command + others),
                 qPrintable(question.informative));
        QCOMPARE(fixture.workspace.requests,
                 QStringList{QStringLiteral("url http://localhost:%1").arg(fixture.port)});
        QVERIFY(alive(first.pid) && alive(second.pid));
    }

    void nothingListening()
    {
        Fixture fixture;
        fixture.alerts.answers = {openButton};
        await(PortControl::handleClick(fixture.port, fixture.options));

        QCOMPARE(fixture.alerts.asked.size(), 1);
        const RecordingAlerts::Question &question = fixture.alerts.asked.first();
        QCOMPARE(question.style, Alerts::Style::Warning);
        QCOMPARE(question.message, QStringLiteral("Auf Port %1 lauscht nichts").arg(fixture.port));
        QCOMPARE(question.informative,
                 QStringLiteral("Kein eigener Prozess hört auf diesem Port."));
        QCOMPARE(question.buttons, QStringList({openButton, cancelButton}));
        QCOMPARE(fixture.workspace.requests,
                 QStringList{QStringLiteral("url http://localhost:%1").arg(fixture.port)});
    }

    void listingThatCannotRunShowsNothingListening()
    {
        Fixture fixture;
        const Server server(fixture.port, QStringLiteral("4"));
        fixture.options.lsof = QStringLiteral("/nonexistent/lsof");
        await(PortControl::handleClick(fixture.port, fixture.options));
        QCOMPARE(fixture.alerts.asked.first().message,
                 QStringLiteral("Auf Port %1 lauscht nichts").arg(fixture.port));
        QVERIFY(fixture.workspace.requests.isEmpty());
    }

    void anotherUsersServerIsNotOffered()
    {
        if (getuid() != 0)
            QSKIP("starting a server as another user needs root");
        Fixture fixture;
        // Somewhere the other user may read the program and write its pid file.
        QTemporaryDir shared(QStringLiteral("/tmp/zandrit-portcontrol-XXXXXX"));
        QFile::setPermissions(shared.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                 | QFile::ReadOther | QFile::WriteOther
                                                 | QFile::ExeOther);
        const QString binary = shared.filePath(QStringLiteral("portserver"));
        QVERIFY(QFile::copy(QStringLiteral(PORTSERVER), binary));
        const Server server({QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                             QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                             QStringLiteral("--")},
                            binary, fixture.port, shared.filePath(QStringLiteral("pid")));
        QVERIFY(alive(server.pid));

        QVERIFY(PortControl::find(fixture.port, fixture.options).isEmpty());
        fixture.alerts.answers = {openButton};
        await(PortControl::handleClick(fixture.port, fixture.options));
        QCOMPARE(fixture.alerts.asked.first().message,
                 QStringLiteral("Auf Port %1 lauscht nichts").arg(fixture.port));
        QVERIFY(alive(server.pid));
    }

    void processThatEndsAtOnce()
    {
        Fixture fixture;
        // The status monitor sees the port open first; the ending asks it to look again.
        StatusMonitor &monitor = StatusMonitor::shared();
        const Server server(fixture.port, QStringLiteral("4"));
        monitor.setPortsText(QString::number(fixture.port));
        monitor.refresh();
        QTRY_COMPARE(monitor.status().ports, (QList<WidgetStatus::Port>{{fixture.port, true}}));

        fixture.alerts.answers = {endButton};
        await(PortControl::handleClick(fixture.port, fixture.options));

        QCOMPARE(
            fixture.notifications.posted,
            QStringList{QStringLiteral("Zandrit|Port %1: portserver beendet.").arg(fixture.port)});
        // The dialog's listing, the look before SIGTERM, and the first check.
        QCOMPARE(fixture.lsof.runs(), 3);
        QCOMPARE(fixture.alerts.asked.size(), 1);
        QTRY_VERIFY(!alive(server.pid));
        QTRY_COMPARE(monitor.status().ports, (QList<WidgetStatus::Port>{{fixture.port, false}}));
    }

    void processIgnoringSigtermCancelled()
    {
        Fixture fixture;
        const Server server(fixture.port, QStringLiteral("4"), Server::Start::Direct,
                            {QStringLiteral("--ignore-term")});
        fixture.alerts.answers = {endButton, cancelButton};
        int runsAtQuestion = 0;
        fixture.alerts.onShow = [&] { runsAtQuestion = fixture.lsof.runs(); };
        // The main thread stays free while the listings run and the checks wait.
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        ticker.start(20);

        const QFuture<void> done = PortControl::handleClick(fixture.port, fixture.options);
        QVERIFY(!done.isFinished());
        await(done);

        QCOMPARE(fixture.alerts.asked.size(), 2);
        const RecordingAlerts::Question &question = fixture.alerts.asked.at(1);
        QCOMPARE(question.style, Alerts::Style::Critical);
        QCOMPARE(question.message,
                 QStringLiteral("portserver (PID %1) läuft noch").arg(server.pid));
        QCOMPARE(question.informative,
                 QStringLiteral("Das normale Beenden hat nicht gereicht. Hart beenden (SIGKILL)? "
                                "Ungespeicherte Daten des Prozesses gehen verloren."));
        QCOMPARE(question.buttons, QStringList({hardButton, cancelButton}));
        // The dialog's listing, the look before SIGTERM, then six checks.
        QCOMPARE(runsAtQuestion, 1 + 1 + 6);
        QCOMPARE(fixture.lsof.runs(), 8);
        QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
        QVERIFY(alive(server.pid));
        QVERIFY(fixture.notifications.posted.isEmpty());
    }

    void processIgnoringSigtermKilledHard()
    {
        Fixture fixture;
        const Server server(fixture.port, QStringLiteral("46"), Server::Start::Direct,
                            {QStringLiteral("--ignore-term")});
        fixture.alerts.answers = {endButton, hardButton};

        await(PortControl::handleClick(fixture.port, fixture.options));

        QCOMPARE(fixture.alerts.asked.size(), 2);
        QCOMPARE(fixture.lsof.runs(), 1 + 1 + 6 + 1);
        QTRY_VERIFY(!alive(server.pid));
        QVERIFY(fixture.notifications.posted.isEmpty());
    }

    // The dialog may stay open for long. When the user chooses to end the process, a fresh
    // look finds it gone, or running but no longer listening on the port: nothing is signalled
    // then, and the failure is posted.
    void processNoLongerListeningWhenEnded_data()
    {
        QTest::addColumn<bool>("stillRuns");
        QTest::newRow("ended meanwhile") << false;
        QTest::newRow("stopped listening, still runs") << true;
    }

    void processNoLongerListeningWhenEnded()
    {
        QFETCH(bool, stillRuns);
        Fixture fixture;
        const Server server(fixture.port, QStringLiteral("4"), Server::Start::Direct,
                            {QStringLiteral("--unlisten-on-usr1")});
        fixture.alerts.answers = {endButton};
        fixture.alerts.onShow = [&] {
            const QDeadlineTimer deadline(10s);
            if (stillRuns) {
                ::kill(server.pid, SIGUSR1);
                while (!QFile::exists(server.pidFile + QStringLiteral(".closed"))
                       && !deadline.hasExpired())
                    QTest::qWait(10);
            } else {
                ::kill(server.pid, SIGKILL);
                while (alive(server.pid) && !deadline.hasExpired())
                    QTest::qWait(10);
            }
        };

        await(PortControl::handleClick(fixture.port, fixture.options));

        QCOMPARE(fixture.notifications.posted,
                 QStringList{QStringLiteral("Zandrit|Port %1: portserver konnte nicht beendet "
                                            "werden.")
                                 .arg(fixture.port)});
        // The dialog's listing and the fresh look; no checks follow.
        QCOMPARE(fixture.lsof.runs(), 2);
        QCOMPARE(fixture.alerts.asked.size(), 1);
        // Still running: it was never sent SIGTERM.
        QCOMPARE(alive(server.pid), stillRuns);
    }

    void pidOneOrLowerIsNeverSignalled_data()
    {
        QTest::addColumn<qint32>("pid");
        QTest::newRow("1") << 1;
        QTest::newRow("0") << 0;
        QTest::newRow("-1") << -1;
    }

    void pidOneOrLowerIsNeverSignalled()
    {
        QFETCH(qint32, pid);
        Fixture fixture;
        const PortProcess process{pid, QStringLiteral("init"), QStringLiteral("/sbin/init"), 0, {}};
        await(PortControl::detail::stop(process, fixture.port, fixture.options));
        QCOMPARE(fixture.notifications.posted,
                 QStringList{QStringLiteral("Zandrit|Port %1: init konnte nicht beendet werden.")
                                 .arg(fixture.port)});
        QCOMPARE(fixture.lsof.runs(), 0);
        QVERIFY(fixture.alerts.asked.isEmpty());
    }
};

QTEST_MAIN(TestPortControl)
#include "tst_portcontrol.moc"
