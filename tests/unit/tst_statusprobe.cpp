// The status probe against real listeners and HTTP servers on loopback (well-behaved ones in
// this process, badly behaved ones in a python3 process), the Tailscale test on a given interface
// list, and the backup state from a stand-in backup service and, with no Déjà Dup installed,
// from the real one.

#include "core/statusmonitor.h"

#include "core/statusprobehosts.h"
#include "platform/backups.h"
#include "support/fixednetworkinterfaces.h"
#include "support/hostileservers.h"
#include "support/loopbackserver.h"
#include "support/processresources.h"
#include "support/quickhttpserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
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

// The settings with one host line per URL, named by its position.
StatusSettings hostSettings(const QList<QUrl> &urls)
{
    QStringList lines;
    for (qsizetype i = 0; i < urls.size(); ++i)
        lines << QStringLiteral("%1 = %2").arg(i).arg(urls.at(i).toString());
    StatusSettings settings;
    settings.hostsText = lines.join(u'\n');
    return settings;
}

QList<bool> answersOf(const WidgetStatus &status)
{
    QList<bool> answered;
    for (const WidgetStatus::Host &host : status.hosts)
        answered << host.ok;
    return answered;
}

// A certificate authority and a certificate for 127.0.0.1 signed by it, made with openssl for
// this run (so that it is valid now, whatever the date).
class TestCertificates
{
public:
    TestCertificates()
    {
        const auto openssl = [this](const QStringList &arguments) {
            QProcess run;
            run.setWorkingDirectory(m_dir.path());
            run.setProcessChannelMode(QProcess::MergedChannels);
            run.start(QStringLiteral("openssl"), arguments);
            if (!run.waitForFinished(60000) || run.exitCode() != 0)
                qFatal("openssl failed: %s", run.readAll().constData());
        };
        const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"),
                                QStringLiteral("-pkeyopt"),
                                QStringLiteral("ec_paramgen_curve:prime256v1"),
                                QStringLiteral("-nodes")};
        openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                + QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"),
                              QStringLiteral("-out"), QStringLiteral("ca.pem"),
                              QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                              QStringLiteral("/CN=Zandrit test authority"),
                              QStringLiteral("-addext"),
                              QStringLiteral("basicConstraints=critical,CA:TRUE"),
                              QStringLiteral("-addext"),
                              QStringLiteral("keyUsage=critical,keyCertSign")});
        openssl(QStringList{QStringLiteral("req")} + ec
                + QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"),
                              QStringLiteral("-out"), QStringLiteral("server.csr"),
                              QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")});
        QFile extensions(m_dir.filePath(QStringLiteral("server.ext")));
        extensions.open(QIODevice::WriteOnly);
        extensions.write("subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n");
        extensions.close();
        openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                 QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                 QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                 QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"),
                 QStringLiteral("-extfile"), QStringLiteral("server.ext"), QStringLiteral("-out"),
                 QStringLiteral("server.pem")});
    }

    QString authority() const { return m_dir.filePath(QStringLiteral("ca.pem")); }
    QStringList server() const
    {
        return {m_dir.filePath(QStringLiteral("server.pem")),
                m_dir.filePath(QStringLiteral("server.key"))};
    }

private:
    QTemporaryDir m_dir;
};

// The badly behaved servers of the host tests (see tools/hostile-http).
const QStringList hostileNames = {
    QStringLiteral("ok"),         QStringLiteral("body"),         QStringLiteral("length"),
    QStringLiteral("chunked"),    QStringLiteral("headers"),      QStringLiteral("redirect-headers"),
    QStringLiteral("close"),      QStringLiteral("closeafter"),   QStringLiteral("reset"),
    QStringLiteral("silent"),     QStringLiteral("trickle"),      QStringLiteral("loop"),
    QStringLiteral("toclosed"),   QStringLiteral("took"),         QStringLiteral("slowredirect"),
};

// What the flooding servers write per connection: far more than a probe may hold.
constexpr qint64 floodBytes = 64 * 1024 * 1024;

} // namespace

class TestStatusProbe : public QObject
{
    Q_OBJECT

    std::unique_ptr<HostileServers> m_hostile;

private Q_SLOTS:
    void initTestCase() { m_hostile = std::make_unique<HostileServers>(hostileNames, floodBytes); }
    void cleanupTestCase() { m_hostile.reset(); }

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
        timeouts.request = 400ms; // the silent host's end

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

    // Each badly behaved server alone: it answers when a byte of an answer arrives, whatever
    // follows; a close or reset before any byte, silence, a redirect loop or a redirect to a
    // closed port do not answer. Nothing of the host's connection is left after the round.
    void hostileServer_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("answers");
        QTest::newRow("body without end") << "body" << true;
        QTest::newRow("body of 10^10 bytes") << "length" << true;
        QTest::newRow("chunked body without end") << "chunked" << true;
        QTest::newRow("headers without end") << "headers" << true;
        QTest::newRow("redirect whose headers never end") << "redirect-headers" << true;
        QTest::newRow("closes at once") << "close" << false;
        QTest::newRow("closes after the request") << "closeafter" << false;
        QTest::newRow("resets after the request") << "reset" << false;
        QTest::newRow("silent") << "silent" << false;
        QTest::newRow("slow but steady status line") << "trickle" << true;
        QTest::newRow("redirect loop") << "loop" << false;
        QTest::newRow("redirect to a closed port") << "toclosed" << false;
        QTest::newRow("redirect to a server that answers") << "took" << true;
        QTest::newRow("redirect with slow but steady headers") << "slowredirect" << true;
    }

    void hostileServer()
    {
        QFETCH(QString, name);
        QFETCH(bool, answers);
        HostileServers &servers = *m_hostile;
        const int okRequests = servers.requests(QStringLiteral("ok"));
        const int requests = servers.requests(name);
        StatusMonitor::ProbeTimeouts timeouts;
        timeouts.request = 1000ms; // ten times the pauses of the slow servers

        const WidgetStatus status = probed(hostSettings({servers.url(name)}), timeouts);

        QCOMPARE(answersOf(status), QList<bool>{answers});
        QCOMPARE(ProcessResources::connectionsTo(servers.port(name)), 0);
        if (name == QLatin1String("loop")) {
            // The first request and sixteen redirects.
            QCOMPARE(servers.requests(name) - requests, 1 + StatusProbeHosts::maxRedirects);
        } else if (name != QLatin1String("close")) {
            QCOMPARE(servers.requests(name) - requests, 1);
        }
        // A redirect that leads to the answering server was followed there.
        const bool followed = name == QLatin1String("took") || name == QLatin1String("slowredirect");
        QTRY_COMPARE(servers.requests(QStringLiteral("ok")) - okRequests, followed ? 1 : 0);
    }

    // Rounds of the floods, of the endless headers, and of all badly behaved servers between
    // two good ones, three times each: after each round no connection to them is left and no
    // thread more, after all three no memory more; and every host got its own answer.
    void roundsLeaveNothingBehind_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("good");
        QTest::newRow("floods") << QStringList{"body", "length", "chunked"} << false;
        QTest::newRow("endless headers") << QStringList{"headers", "redirect-headers"} << false;
        QTest::newRow("all, between good servers") << hostileNames << true;
    }

    void roundsLeaveNothingBehind()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, good);
        HostileServers &servers = *m_hostile;
        QuickHttpServer goodServer;
        QList<QUrl> urls;
        QList<bool> expected;
        for (const QString &name : names) {
            urls << servers.url(name);
            expected << !QStringList{"close", "closeafter", "reset", "silent", "loop", "toclosed"}
                            .contains(name);
        }
        if (good) {
            urls.prepend(goodServer.url());
            urls.append(goodServer.url());
            expected.prepend(true);
            expected.append(true);
        }
        const StatusSettings settings = hostSettings(urls);
        StatusMonitor::ProbeTimeouts timeouts;
        timeouts.request = 1000ms;
        timeouts.resource = 2500ms;

        // Two rounds before counting: the probe's own threads exist then.
        for (int round = 0; round < 2; ++round)
            probed(hostSettings({goodServer.url()}), timeouts);
        const int threads = ProcessResources::threads();
        const qint64 resident = ProcessResources::residentBytes();
        const bool peakKnown = ProcessResources::resetPeak();

        QList<bool> answered;
        QStringList threadsAfter;
        QStringList connectionsAfter;
        bool threadsKept = true;
        bool connectionsClosed = true;
        for (int round = 0; round < 3; ++round) {
            answered = answersOf(probed(settings, timeouts));
            // One more thread at most: the pool may start a new one while the last round's
            // thread is still returning.
            const int now = ProcessResources::threads();
            threadsKept &= now <= threads + 1;
            threadsAfter << QString::number(now);
            int left = 0;
            for (const QString &name : names)
                left += ProcessResources::connectionsTo(servers.port(name));
            connectionsClosed &= left == 0;
            connectionsAfter << QString::number(left);
        }
        QVERIFY2(threadsKept, qPrintable(QStringLiteral("threads after each round: %1; before: %2")
                                             .arg(threadsAfter.join(QStringLiteral(", ")))
                                             .arg(threads)));
        QVERIFY2(connectionsClosed,
                 qPrintable(QStringLiteral("connections left after each round: %1")
                                .arg(connectionsAfter.join(QStringLiteral(", ")))));
        const qint64 grown = (peakKnown ? ProcessResources::peakResidentBytes()
                                        : ProcessResources::residentBytes())
                             - resident;
        QVERIFY2(grown < 16 * 1024 * 1024, qPrintable(QStringLiteral("%1 bytes more").arg(grown)));
        QCOMPARE(answered, expected);
    }

    // The request time-out counts the time without a byte, not the time of the whole answer: a
    // redirect whose header lines come slowly but steadily for more than twice the request
    // time-out is still followed to the server that answers.
    void requestTimeOutIsAnIdleTimeOut()
    {
        HostileServers &servers = *m_hostile;
        const int okRequests = servers.requests(QStringLiteral("ok"));
        StatusMonitor::ProbeTimeouts timeouts;
        timeouts.request = 500ms; // five times the pause between its lines, half their time

        const WidgetStatus status =
            probed(hostSettings({servers.url(QStringLiteral("slowredirect"))}), timeouts);

        QCOMPARE(answersOf(status), QList<bool>{true});
        QTRY_COMPARE(servers.requests(QStringLiteral("ok")) - okRequests, 1);
    }

    // No time-out ends early, ever: a silent host ends when the request time-out has passed,
    // a round with a host whose headers never end when the resource time-out has passed. Each
    // of several rounds lasts at least its time (a coarse timer ends about half of them early).
    void timeOutsNeverEndEarly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("request");
        QTest::addColumn<int>("resource");
        QTest::addColumn<int>("atLeast");
        QTest::newRow("silent: the request time-out") << "silent" << 300 << 4000 << 300;
        QTest::newRow("headers of a redirect without end: the resource time-out")
            << "redirect-headers" << 1000 << 500 << 500;
    }

    void timeOutsNeverEndEarly()
    {
        QFETCH(QString, name);
        QFETCH(int, request);
        QFETCH(int, resource);
        QFETCH(int, atLeast);
        StatusMonitor::ProbeTimeouts timeouts;
        timeouts.request = std::chrono::milliseconds(request);
        timeouts.resource = std::chrono::milliseconds(resource);
        const StatusSettings settings = hostSettings({m_hostile->url(name)});

        for (int trial = 0; trial < 8; ++trial) {
            QElapsedTimer elapsed;
            elapsed.start();
            const WidgetStatus status = probed(settings, timeouts);
            QVERIFY2(elapsed.elapsed() >= atLeast,
                     qPrintable(QStringLiteral("round %1 ended after %2 ms")
                                    .arg(trial)
                                    .arg(elapsed.elapsed())));
            QCOMPARE(status.hosts.size(), 1);
        }
    }

    // A round of 10,000 hosts: every one is asked and gets its own answer, in line order (with
    // time enough for all, whatever the machine's load).
    void tenThousandHostsAllAnswer()
    {
        QuickHttpServer good;
        const QUrl refused(QStringLiteral("http://127.0.0.1:%1/").arg(unusedLoopbackPort()));
        QList<QUrl> urls;
        QList<bool> expected;
        for (int i = 0; i < 10000; ++i) {
            urls << (i % 2 == 0 ? good.url() : refused);
            expected << (i % 2 == 0);
        }
        StatusMonitor::ProbeTimeouts timeouts;
        timeouts.resource = 60s;
        const WidgetStatus status = probed(hostSettings(urls), timeouts);
        QCOMPARE(answersOf(status), expected);
        QCOMPARE(ProcessResources::connectionsTo(good.port()), 0);
    }

    // A round of 10,000 silent hosts ends at its resource time-out: those that were not asked
    // by then do not answer, and ending the others takes no time to speak of.
    void tenThousandSilentHostsEndAtTheBound()
    {
        QList<QUrl> urls;
        for (int i = 0; i < 10000; ++i)
            urls << m_hostile->url(QStringLiteral("silent"));
        StatusMonitor::ProbeTimeouts timeouts;
        timeouts.resource = 1000ms;
        QElapsedTimer elapsed;
        elapsed.start();
        const WidgetStatus status = probed(hostSettings(urls), timeouts);
        // Far more room than ending the round needs, even on a busy machine.
        QVERIFY2(elapsed.elapsed() < 3000, qPrintable(QString::number(elapsed.elapsed())));
        QCOMPARE(answersOf(status), QList<bool>(10000, false));
        QCOMPARE(ProcessResources::connectionsTo(m_hostile->port(QStringLiteral("silent"))), 0);
    }

    // A host on TLS answers once its first byte has come through the encrypted connection; one
    // that is silent, or closes, after the handshake does not.
    void tlsHosts()
    {
        const TestCertificates certificates;
        QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
        const QSslConfiguration previous = trusting;
        trusting.addCaCertificates(certificates.authority());
        QSslConfiguration::setDefaultConfiguration(trusting);
        HostileServers tls({QStringLiteral("ok"), QStringLiteral("body"), QStringLiteral("silent"),
                            QStringLiteral("closeafter")},
                           floodBytes, certificates.server());
        StatusMonitor::ProbeTimeouts timeouts;
        timeouts.request = 1000ms;

        const WidgetStatus status =
            probed(hostSettings({tls.url(QStringLiteral("ok")), tls.url(QStringLiteral("body")),
                                 tls.url(QStringLiteral("silent")),
                                 tls.url(QStringLiteral("closeafter"))}),
                   timeouts);
        QSslConfiguration::setDefaultConfiguration(previous);

        QCOMPARE(answersOf(status), (QList<bool>{true, true, false, false}));
        QCOMPARE(status.hosts.first().url, tls.url(QStringLiteral("ok")).toString());
        QCOMPARE(tls.requests(QStringLiteral("ok")), 1);
        for (const char *name : {"ok", "body", "silent", "closeafter"})
            QCOMPARE(ProcessResources::connectionsTo(tls.port(QString::fromLatin1(name))), 0);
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
