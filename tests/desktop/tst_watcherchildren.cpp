// The programs the real zandrit starts for its watchers end with it. Here the check whether git
// may be used is held: git is told to trace into a FIFO that nobody reads, so it waits there for
// good. Once zandrit has quit through its tray menu's "Beenden", and once it has been killed,
// that git is gone too.

#include "core/storefile.h"
#include "support/gitrepos.h"
#include "support/testhome.h"
#include "support/traymenubus.h"
#include "support/zandritprogram.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int patience = 20000;

using ZandritProgram::program;

// A field of /proc/PID/stat after the command's closing parenthesis (0: the state).
QByteArray statField(qint64 pid, int field)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = file.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.value(field);
}

// Whether the process runs (not ended, not a zombie); a zombie is collected here, as this
// process takes in the orphans.
bool runs(qint64 pid)
{
    if (statField(pid, 0) == "Z")
        ::waitpid(pid_t(pid), nullptr, WNOHANG);
    const QByteArray state = statField(pid, 0);
    return !state.isEmpty() && state != "Z";
}

// The child of `parent` that runs git; 0 while there is none.
qint64 gitChildOf(qint64 parent)
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && statField(pid, 1).toLongLong() == parent
            && QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))
                   == QStringLiteral("/usr/bin/git"))
            return pid;
    }
    return 0;
}

} // namespace

class TestWatcherChildren : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_watcher.registerOnBus(), "needs the desktop lane's bus");
        // Orphans come to this process, which collects them.
        QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        const QString repository = QDir::homePath() + QStringLiteral("/project");
        GitRepos::init(repository);
        LaunchItem entry;
        entry.name = QStringLiteral("Projekt");
        entry.kind = LaunchKind::Terminal;
        entry.workingDirectory = repository;
        TestHome::writeFile(qEnvironmentVariable("XDG_DATA_HOME")
                                + QStringLiteral("/Zandrit/items.json"),
                            StoreFile::encode({}, {entry}));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo()).constData(), 0600), 0);
    }

    void cleanup()
    {
        if (m_git > 0 && runs(m_git)) {
            // Lets it go on, and end.
            const int reader = ::open(QFile::encodeName(fifo()).constData(), O_RDONLY | O_NONBLOCK);
            (void)QTest::qWaitFor([this] { return !runs(m_git); }, 5000);
            if (reader >= 0)
                ::close(reader);
            ::kill(pid_t(m_git), SIGKILL);
        }
        m_git = 0;
        if (m_zandrit.state() != QProcess::NotRunning) {
            m_zandrit.kill();
            m_zandrit.waitForFinished(5000);
        }
    }

    void childEndsWithZandrit_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("quit through the tray menu") << false;
        QTest::newRow("killed") << true;
    }

    void childEndsWithZandrit()
    {
        QFETCH(bool, killed);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GIT_TRACE"), fifo());
        m_zandrit.setProcessEnvironment(environment);
        m_zandrit.setProcessChannelMode(QProcess::ForwardedChannels);
        m_watcher.items.clear();
        m_zandrit.start(program());
        QVERIFY(m_zandrit.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT((m_git = gitChildOf(m_zandrit.processId())) > 0, patience);

        if (killed) {
            QVERIFY(::kill(pid_t(m_zandrit.processId()), SIGKILL) == 0);
            QVERIFY(m_zandrit.waitForFinished(patience));
        } else {
            QVERIFY(m_tray.attach(m_watcher));
            QVERIFY(m_tray.click(TrayMenuBus::idOf(m_tray.read(), QStringLiteral("Beenden"))));
            QVERIFY(m_zandrit.waitForFinished(patience));
            QCOMPARE(m_zandrit.exitStatus(), QProcess::NormalExit);
            QCOMPARE(m_zandrit.exitCode(), 0);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!runs(m_git), patience);
    }

private:
    static QString fifo() { return QDir::homePath() + QStringLiteral("/git-trace"); }

    WatcherStandIn m_watcher;
    TrayMenuBus m_tray;
    QProcess m_zandrit;
    qint64 m_git = 0;
};

QTEST_GUILESS_MAIN(TestWatcherChildren)
#include "tst_watcherchildren.moc"
