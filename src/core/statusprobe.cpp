// The status probe: ports, hosts, Tailscale and backups, off the main thread.

#include "core/statusmonitor.h"

#include "core/statusprobehosts.h"
#include "platform/backups.h"
#include "platform/networkinterfaces.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QThreadPool>
#include <QtConcurrent>

#include <arpa/inet.h>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A pool of its own, kept for the life of the process.
QThreadPool *newPool(int maxThreads)
{
    auto *pool = new QThreadPool;
    pool->setMaxThreadCount(maxThreads);
    return pool;
}

// The threads of the port tests. Each test blocks its thread for up to the connect wait, and
// all ports of a probe are tried at once, so the pool is generous.
QThreadPool &portPool()
{
    static QThreadPool *const pool = newPool(256);
    return *pool;
}

// The threads the probes themselves run on (each waits for its port and host tests).
QThreadPool &probePool()
{
    static QThreadPool *const pool = newPool(16);
    return *pool;
}

// Whether something accepts a TCP connection on the loopback address of `family` at `port`
// within `wait`: a non-blocking connect, then a poll for writability.
bool connectsTo(int family, int port, std::chrono::milliseconds wait)
{
    const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const auto closeAndAnswer = [fd](bool answer) {
        ::close(fd);
        return answer;
    };
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
        return closeAndAnswer(false);

    sockaddr_storage address = {};
    socklen_t length = 0;
    if (family == AF_INET) {
        auto *ipv4 = reinterpret_cast<sockaddr_in *>(&address);
        ipv4->sin_family = AF_INET;
        ipv4->sin_port = htons(static_cast<uint16_t>(port));
        ipv4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof(sockaddr_in);
    } else {
        auto *ipv6 = reinterpret_cast<sockaddr_in6 *>(&address);
        ipv6->sin6_family = AF_INET6;
        ipv6->sin6_port = htons(static_cast<uint16_t>(port));
        ipv6->sin6_addr = in6addr_loopback;
        length = sizeof(sockaddr_in6);
    }
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), length) == 0)
        return closeAndAnswer(true);
    if (errno != EINPROGRESS)
        return closeAndAnswer(false);

    pollfd ready = {fd, POLLOUT, 0};
    int polled;
    do {
        polled = ::poll(&ready, 1, static_cast<int>(wait.count()));
    } while (polled < 0 && errno == EINTR);
    if (polled != 1)
        return closeAndAnswer(false);
    int error = 0;
    socklen_t errorLength = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorLength) != 0)
        return closeAndAnswer(false);
    return closeAndAnswer(error == 0);
}

bool portIsOpen(int port, std::chrono::milliseconds wait)
{
    return connectsTo(AF_INET, port, wait) || connectsTo(AF_INET6, port, wait);
}

bool tailscaleIsUp()
{
    const QString prefix = NetworkInterfaces::tailscaleNamePrefix();
    const QHostAddress carrierGrade(QStringLiteral("100.64.0.0"));
    for (const NetworkInterfaces::Address &entry : NetworkInterfaces::shared().addresses()) {
        if (entry.family != NetworkInterfaces::Address::Family::IPv4 || !entry.address
            || !entry.name.startsWith(prefix))
            continue;
        const QHostAddress address(*entry.address);
        if (address.protocol() == QAbstractSocket::IPv4Protocol
            && address.isInSubnet(carrierGrade, 10))
            return true;
    }
    return false;
}

// The whole text as one decimal floating-point number in the C locale; nothing for an empty
// text or anything left over. Out-of-range values give an infinity or zero, as strtod does.
std::optional<double> wholeDouble(const QByteArray &text)
{
    if (text.isEmpty())
        return std::nullopt;
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    char *end = nullptr;
    const double value = strtod_l(text.constData(), &end, cLocale);
    if (end != text.constData() + text.size())
        return std::nullopt;
    return value;
}

// The number after the "=" of the first match of `pattern` in `text`, keeping only the
// characters "0123456789.-eE+" of it; nothing when there is no match or no number.
std::optional<double> number(const QString &text, const QRegularExpression &pattern)
{
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString matched = match.captured();
    const qsizetype equals = matched.indexOf(u'=');
    if (equals < 0)
        return std::nullopt;
    QByteArray kept;
    for (const QChar c : matched.sliced(equals + 1)) {
        if (QStringView(u"0123456789.-eE+").contains(c))
            kept += static_cast<char>(c.unicode());
    }
    return wholeDouble(kept);
}

WidgetStatus probeNow(const StatusSettings &settings, const StatusMonitor::ProbeTimeouts &timeouts)
{
    const QList<int> ports = settings.ports();
    const QList<StatusSettings::Host> hosts = settings.hosts();

    QList<QFuture<bool>> portTests;
    for (const int port : ports)
        portTests.append(QtConcurrent::run(&portPool(), portIsOpen, port, timeouts.connect));

    QList<QUrl> urls;
    for (const StatusSettings::Host &host : hosts)
        urls.append(host.url);
    const QList<bool> hostResults = StatusProbeHosts::reachable(urls, timeouts);

    WidgetStatus status;
    for (qsizetype i = 0; i < ports.size(); ++i)
        status.ports.append({ports.at(i), portTests[i].result()});
    for (qsizetype i = 0; i < hosts.size(); ++i) {
        const StatusSettings::Host &host = hosts.at(i);
        status.hosts.append({host.name, hostResults.at(i), host.url.toString(QUrl::FullyEncoded)});
    }
    if (settings.tailscale)
        status.tailscale = tailscaleIsUp();
    if (settings.timeMachine) {
        const StatusMonitor::BackupProgress progress = StatusMonitor::backupProgress();
        const std::optional<QDateTime> last = Backups::shared().lastBackupDate();
        WidgetStatus::Backup backup;
        if (last)
            backup.last = static_cast<double>(last->toMSecsSinceEpoch()) / 1000.0;
        backup.running = progress.running;
        backup.percent = progress.percent;
        status.backup = backup;
    }
    return status;
}

} // namespace

QFuture<WidgetStatus> StatusMonitor::probe(const StatusSettings &settings)
{
    return probe(settings, ProbeTimeouts());
}

QFuture<WidgetStatus> StatusMonitor::probe(const StatusSettings &settings,
                                           const ProbeTimeouts &timeouts)
{
    return QtConcurrent::run(&probePool(), probeNow, settings, timeouts);
}

StatusMonitor::BackupProgress StatusMonitor::backupProgress()
{
    BackupProgress progress;
    progress.running = Backups::shared().isRunning();
    return progress;
}

StatusMonitor::BackupProgress StatusMonitor::parseBackupStatus(const QString &text)
{
    static const QRegularExpression running(QStringLiteral("(?<![A-Za-z_])Running = \"?[0-9]+"));
    static const QRegularExpression percent(
        QStringLiteral("(?<![A-Za-z_])Percent = \"?-?[0-9.eE+-]+"));
    BackupProgress progress;
    const std::optional<double> runningValue = number(text, running);
    progress.running = runningValue && *runningValue >= 1.0;
    if (!progress.running)
        return progress;
    const std::optional<double> fraction = number(text, percent);
    if (!fraction || *fraction < 0)
        return progress;
    const double scaled = std::round(*fraction * 100);
    // 2^63 itself does not fit a 64-bit integer; everything below it does.
    if (std::isfinite(scaled) && scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0)
        progress.percent = static_cast<qint64>(scaled);
    return progress;
}
