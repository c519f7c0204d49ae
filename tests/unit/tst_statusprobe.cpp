// The status probe against real listeners and HTTP servers on loopback, the Tailscale test on a
// given interface list, and the backup state from a stand-in backup service and, with no Déjà
// Dup installed, from the real one.

#include "core/statusmonitor.h"

#include "platform/backups.h"
#include "support/fixednetworkinterfaces.h"
#include "support/loopbackserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;
using Address = NetworkInterfaces::Address;
using Family = NetworkInterfaces::Address::Family;

namespace {

// Waits for the probe while this thread's event loop serves the test servers.
WidgetStatus awaited(QFuture<WidgetStatus> future)
{
    const QDeadlineTimer deadline(20s);
    while (!future.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!future.isFinished())
        qFatal("the probe did not finish");
    return future.result();
}

WidgetStatus probed(const StatusSettings &settings,
                    const StatusMonitor::ProbeTimeouts &timeouts = StatusMonitor::ProbeTimeouts())
{
    return awaited(StatusMonitor::probe(settings, timeouts));
}

// A listener whose accept queue is full: a further connect stays pending.
class FullListener
{
public:
    FullListener()
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_fd, reinterpret_cast<sockaddr *>(&address), length) != 0 || listen(m_fd, 0) != 0
            || getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            qFatal("FullListener: cannot listen");
        port = ntohs(address.sin_port);
        // Fill the queue with connections nobody accepts.
        for (int i = 0; i < 3; ++i) {
            const int client = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address);
            m_clients.append(client);
        }
    }
    ~FullListener()
    {
        for (const int client : std::as_const(m_clients))
            ::close(client);
        ::close(m_fd);
    }

    int port = 0;

private:
    int m_fd = -1;
    QList<int> m_clients;
};

// Stands in for the backup service (it installs itself).
class FixedBackups final : public Backups
{
public:
    FixedBackups(std::optional<QDateTime> last, bool running)
        : m_last(std::move(last))
        , m_running(running)
        , m_scope(this)
    {
    }
    std::optional<QDateTime> lastBackupDate() const override { return m_last; }
    bool isRunning() const override { return m_running; }
    QString applicationEntry() const override { return {}; }

private:
    std::optional<QDateTime> m_last;
    bool m_running;
    ScopedService<Backups> m_scope;
};

} // namespace

class TestStatusProbe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nothingWatchedGivesAnEmptyStatus()
    {
        const WidgetStatus status = probed(StatusSettings());
        QVERIFY(status.isEmpty());
    }

    void portsOnEitherLoopbackAddress()
    {
        LoopbackServer ipv4(LoopbackServer::http(200, "OK"), 0ms, QHostAddress::LocalHost);
        LoopbackServer ipv6(LoopbackServer::http(200, "OK"), 0ms, QHostAddress::LocalHostIPv6);
        const quint16 closed = unusedLoopbackPort();
        StatusSettings settings;
        settings.portsText =
            QStringLiteral("%1, %2 %3;%1").arg(closed).arg(ipv4.port()).arg(ipv6.port());

        const WidgetStatus status = probed(settings);

        const QList<WidgetStatus::Port> expected{
            {closed, false}, {ipv4.port(), true}, {ipv6.port(), true}};
        QCOMPARE(status.ports, expected);
        QVERIFY(status.hosts.isEmpty());
        QVERIFY(!status.tailscale && !status.backup);
    }

    void pendingConnectCountsAsClosed()
    {
        FullListener full;
        StatusSettings settings;
        settings.portsText = QString::number(full.port);
        StatusMonitor::ProbeTimeouts timeouts;
        timeouts.connect = 150ms;

        const WidgetStatus status = probed(settings, timeouts);

        QCOMPARE(status.ports, (QList<WidgetStatus::Port>{{full.port, false}}));
    }

    void hostsAnswerOrNot()
    {
        LoopbackServer ok(LoopbackServer::http(200, "OK"));
        LoopbackServer notFound(LoopbackServer::http(404, "Not Found"));
        LoopbackServer failing(LoopbackServer::http(500, "Internal Server Error"));
        LoopbackServer notHttp("SSH-2.0-OpenSSH_9.2\r\n");
        LoopbackServer silent({});                             // accepts and never answers
        LoopbackServer plain(LoopbackServer::http(200, "OK")); // asked for TLS
        const quint16 refused = unusedLoopbackPort();
        StatusSettings settings;
        settings.hostsText =
            QStringList{
                QStringLiteral("OK = ") + ok.url().toString(),
                QStringLiteral("404 = ") + notFound.url().toString(),
                QStringLiteral("500 = ") + failing.url().toString(),
                QStringLiteral("SSH = ") + notHttp.url().toString(),
                QStringLiteral("Stumm = ") + silent.url().toString(),
                QStringLiteral("http://zandrit-probe.invalid/"),
                QStringLiteral("Zu = http://127.0.0.1:%1/").arg(refused),
                QStringLiteral("TLS = ") + plain.url(QStringLiteral("https")).toString(),
            }
                .join(u'\n');
        StatusMonitor::ProbeTimeouts timeouts;
        timeouts.request = 400ms;
        timeouts.resource = 600ms;

        const WidgetStatus status = probed(settings, timeouts);

        const QList<WidgetStatus::Host> expected{
            {QStringLiteral("OK"), true, ok.url().toString()},
            {QStringLiteral("404"), true, notFound.url().toString()},
            {QStringLiteral("500"), true, failing.url().toString()},
            {QStringLiteral("SSH"), true, notHttp.url().toString()},
            {QStringLiteral("Stumm"), false, silent.url().toString()},
            {QStringLiteral("zandrit-probe.invalid"), false,
             QStringLiteral("http://zandrit-probe.invalid/")},
            {QStringLiteral("Zu"), false, QStringLiteral("http://127.0.0.1:%1/").arg(refused)},
            {QStringLiteral("TLS"), false, plain.url(QStringLiteral("https")).toString()},
        };
        QCOMPARE(status.hosts, expected);
        QVERIFY(status.ports.isEmpty());
        // One HEAD request each, no more.
        for (const LoopbackServer *server : {&ok, &notFound, &failing, &silent}) {
            QCOMPARE(server->requestLines, QList<QByteArray>{QByteArrayLiteral("HEAD / HTTP/1.1")});
        }
    }

    void hostsStayInLineOrderWhateverAnswersFirst()
    {
        LoopbackServer slow(LoopbackServer::http(200, "OK"), 600ms);
        LoopbackServer middle(LoopbackServer::http(404, "Not Found"), 300ms);
        LoopbackServer fast("nonsense");
        StatusSettings settings;
        settings.hostsText =
            QStringLiteral("a = %1\nb = %2\nc = %3")
                .arg(slow.url().toString(), middle.url().toString(), fast.url().toString());

        const WidgetStatus status = probed(settings);

        QStringList names;
        for (const WidgetStatus::Host &host : status.hosts) {
            QVERIFY(host.ok);
            names << host.name;
        }
        QCOMPARE(names, QStringList({"a", "b", "c"}));
    }

    void tailscale_data()
    {
        QTest::addColumn<QList<Address>>("interfaces");
        QTest::addColumn<bool>("up");

        const auto ipv4 = [](const QString &name, const QString &address) {
            return Address{name, Family::IPv4, true, false, address};
        };
        QTest::newRow("tailscale0 with 100.100.1.2")
            << QList<Address>{ipv4("lo", "127.0.0.1"), ipv4("tailscale0", "100.100.1.2")} << true;
        QTest::newRow("lower edge 100.64.0.0")
            << QList<Address>{ipv4("tailscale1", "100.64.0.0")} << true;
        QTest::newRow("upper edge 100.127.255.255")
            << QList<Address>{ipv4("tailscale0", "100.127.255.255")} << true;
        QTest::newRow("100.128.0.1 is outside")
            << QList<Address>{ipv4("tailscale0", "100.128.0.1")} << false;
        QTest::newRow("100.63.255.255 is outside")
            << QList<Address>{ipv4("tailscale0", "100.63.255.255")} << false;
        QTest::newRow("another interface in the range")
            << QList<Address>{ipv4("eth0", "100.64.0.1")} << false;
        QTest::newRow("only other addresses")
            << QList<Address>{Address{QStringLiteral("tailscale0"), Family::Other, true, false, {}},
                              Address{QStringLiteral("tailscale0"), Family::None, true, false, {}}}
            << false;
        QTest::newRow("IPv4 without text")
            << QList<Address>{Address{QStringLiteral("tailscale0"), Family::IPv4, true, false, {}}}
            << false;
        QTest::newRow("no interfaces") << QList<Address>{} << false;
    }

    void tailscale()
    {
        QFETCH(QList<Address>, interfaces);
        QFETCH(bool, up);
        FixedNetworkInterfaces fixed(interfaces);
        StatusSettings settings;

        settings.tailscale = true;
        QCOMPARE(probed(settings).tailscale, std::optional<bool>(up));
        QCOMPARE(fixed.asked, 1);

        settings.tailscale = false;
        QCOMPARE(probed(settings).tailscale, std::nullopt);
        QCOMPARE(fixed.asked, 1);
    }

    void parseBackupStatus_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("running");
        QTest::addColumn<std::optional<qint64>>("percent");

        const auto status = [](const char *body) {
            return QStringLiteral("Backup session status:\n{\n") + QString::fromUtf8(body)
                   + QStringLiteral("\n}\n");
        };
        QTest::newRow("running, quoted fraction, half rounds away from zero")
            << status("    BackupPhase = Copying;\n    Running = 1;\n    Percent = \"0.125\";")
            << true << std::optional<qint64>(13);
        QTest::newRow("not running, percent ignored")
            << status("    Running = 0;\n    Percent = \"0.5\";") << false
            << std::optional<qint64>();
        QTest::newRow("running, negative percent")
            << status("    Running = 1;\n    Percent = -1;") << true << std::optional<qint64>();
        QTest::newRow("running, percent out of range")
            << status("    Running = 1;\n    Percent = 1e400;") << true << std::optional<qint64>();
        QTest::newRow("running, whole") << status("    Percent = 1;\n    Running = \"2\";") << true
                                        << std::optional<qint64>(100);
        QTest::newRow("running, exponent")
            << status("    Running = 1;\n    Percent = 5e-1;") << true << std::optional<qint64>(50);
        QTest::newRow("running, no percent")
            << status("    Running = 1;") << true << std::optional<qint64>();
        QTest::newRow("running, percent no number")
            << status("    Running = 1;\n    Percent = 1e;") << true << std::optional<qint64>();
        QTest::newRow("names ending in Running or Percent do not count")
            << status("    ClientRunning = 1;\n    _Percent = \"0.3\";") << false
            << std::optional<qint64>();
        QTest::newRow("name after a letter, then the real one")
            << status("    NotRunning = 1;\n    Running = 1;\n    XPercent = 0.9;\n"
                      "    Percent = \"0.42\";")
            << true << std::optional<qint64>(42);
        QTest::newRow("case matters")
            << status("    running = 1;") << false << std::optional<qint64>();
        QTest::newRow("empty") << QString() << false << std::optional<qint64>();
    }

    void parseBackupStatus()
    {
        QFETCH(QString, text);
        QFETCH(bool, running);
        QFETCH(std::optional<qint64>, percent);
        const StatusMonitor::BackupProgress progress = StatusMonitor::parseBackupStatus(text);
        QCOMPARE(progress.running, running);
        QCOMPARE(progress.percent, percent);
    }

    void backupFromTheService()
    {
        StatusSettings settings;
        settings.timeMachine = true;
        const QDateTime last = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC);
        {
            FixedBackups backups(last, true);
            const WidgetStatus status = probed(settings);
            QCOMPARE(status.backup, (WidgetStatus::Backup{1767225600.0, true, std::nullopt}));
            QVERIFY(status.ports.isEmpty() && status.hosts.isEmpty() && !status.tailscale);
        }
        {
            FixedBackups backups(std::nullopt, false);
            QCOMPARE(probed(settings).backup,
                     (WidgetStatus::Backup{std::nullopt, false, std::nullopt}));
        }
        {
            FixedBackups backups(last, true);
            settings.timeMachine = false;
            QCOMPARE(probed(settings).backup, std::nullopt);
        }
    }

    // This test runs without Déjà Dup's data (see main): no schema, so no date, nothing running
    // and nothing to open, even while a Déjà Dup backup process runs.
    void withoutDejaDupNoBackupIsKnown()
    {
        QTemporaryDir bin;
        const QString tool = bin.filePath(QStringLiteral("deja-dup"));
        const QString engine = bin.filePath(QStringLiteral("duplicity"));
        const QString pidFile = bin.filePath(QStringLiteral("engine.pid"));
        for (const auto &[path, script] :
             {std::pair{tool, QByteArray("#!/bin/sh\n\"${0%/*}/duplicity\" \"$@\"\nexit $?\n")},
              std::pair{engine, "#!/bin/sh\necho $$ > '" + QFile::encodeName(pidFile)
                                    + "'.part && mv '" + QFile::encodeName(pidFile) + "'.part '"
                                    + QFile::encodeName(pidFile) + "'\nread line\n"}}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(script);
            file.close();
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        QProcess backup;
        backup.start(tool, {QStringLiteral("--volsize=50"), QStringLiteral("/home"),
                            QStringLiteral("file:///backup")});
        QTRY_VERIFY(QFile::exists(pidFile));

        StatusSettings settings;
        settings.timeMachine = true;
        const WidgetStatus status = probed(settings);
        QCOMPARE(status.backup, (WidgetStatus::Backup{std::nullopt, false, std::nullopt}));
        QVERIFY(!status.isEmpty());
        QCOMPARE(Backups::shared().applicationEntry(), QString());

        backup.closeWriteChannel();
        QVERIFY(backup.waitForFinished(10000));
    }
};

int main(int argc, char **argv)
{
    // No desktop data: Déjà Dup's settings schema and desktop entry are not found, as where it
    // is not installed.
    QTemporaryDir noData;
    qputenv("XDG_DATA_DIRS", QFile::encodeName(noData.path()));
    qunsetenv("GSETTINGS_SCHEMA_DIR");
    QCoreApplication app(argc, argv);
    TestStatusProbe test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_statusprobe.moc"
