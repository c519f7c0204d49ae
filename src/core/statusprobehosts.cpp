#include "core/statusprobehosts.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace StatusProbeHosts {
namespace {

// What is read of one answer at most: its status line, and for a redirect the header block up
// to the Location header. Anything longer still counts as an answer, but is not read on.
constexpr qsizetype maxStatusLine = 8 * 1024;
constexpr qsizetype maxRedirectHeaders = 64 * 1024;
// What the socket reads ahead of us from the network.
constexpr qint64 socketBufferSize = 16 * 1024;

bool isWebScheme(const QString &scheme)
{
    return scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
           || scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

bool isTls(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

quint16 portOf(const QUrl &url)
{
    return static_cast<quint16>(url.port(isTls(url) ? 443 : 80));
}

// "HEAD <path>?<query> HTTP/1.1" with the Host header, asking the server to close afterwards.
QByteArray headRequest(const QUrl &url)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() != -1)
        host += ':' + QByteArray::number(url.port());
    return "HEAD " + target + " HTTP/1.1\r\nHost: " + host
           + "\r\nAccept: */*\r\nUser-Agent: Zandrit\r\nConnection: close\r\n\r\n";
}

// Whether `bytes` (the start of an answer) may still become an HTTP status line.
bool mayBeStatusLine(QByteArrayView bytes)
{
    const QByteArrayView http("HTTP/");
    const qsizetype compared = std::min(bytes.size(), http.size());
    return bytes.first(compared) == http.first(compared);
}

// The code of an HTTP status line ("HTTP/1.1 302 Found"); nothing when the line is no status
// line.
std::optional<int> statusCode(QByteArrayView line)
{
    if (!line.startsWith("HTTP/"))
        return std::nullopt;
    const qsizetype space = line.indexOf(' ');
    if (space < 0 || line.size() < space + 4)
        return std::nullopt;
    int code = 0;
    for (const char digit : line.sliced(space + 1, 3)) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        code = code * 10 + (digit - '0');
    }
    if (line.size() > space + 4 && line.at(space + 4) != ' ' && line.at(space + 4) != '\r')
        return std::nullopt;
    return code;
}

bool isRedirect(int code)
{
    return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

class Round;

// The test of one host: its request and the redirects it is sent on to.
class HostTest : public QObject
{
public:
    HostTest(Round &round, qsizetype index, const QUrl &url);
    ~HostTest() override;

    qsizetype index() const { return m_index; }

    // Sends the first request.
    void start();
    // Ends the test now, as the round is over: the host answered when a byte of its current
    // answer has arrived.
    void endNow() { finish(answeredSoFar()); }

private:
    enum class Stage { StatusLine, RedirectHeaders };

    void request(const QUrl &url);
    void send();
    void read();
    void closed();
    void readStatusLine();
    void readRedirectHeaders();
    void follow(QByteArrayView location);
    bool answeredSoFar() const { return !m_received.isEmpty() || m_stage != Stage::StatusLine; }
    void finish(bool answered);
    void dropSocket();

    Round &m_round;
    qsizetype m_index;
    QUrl m_url;
    int m_redirects = 0;
    QTcpSocket *m_socket = nullptr;
    QTimer m_idle;
    Stage m_stage = Stage::StatusLine;
    // The current answer as far as it is read: the status line, then the header lines not yet
    // looked at.
    QByteArray m_received;
    qsizetype m_headerBytes = 0;
    bool m_finished = false;
};

// One round of host tests on the calling thread: at most maxConnections at a time, all ended
// by the resource time-out.
class Round : public QObject
{
public:
    Round(const QList<QUrl> &urls, const StatusMonitor::ProbeTimeouts &timeouts)
        : m_urls(urls)
        , m_timeouts(timeouts)
        , m_results(urls.size(), false)
    {
        m_deadline.setSingleShot(true);
        m_deadline.setTimerType(Qt::PreciseTimer);
        connect(&m_deadline, &QTimer::timeout, this, &Round::endAll);
    }

    QList<bool> run()
    {
        if (m_urls.isEmpty())
            return m_results;
        // The TLS library is loaded once per process, before the first round that needs it
        // starts its clock.
        if (std::any_of(m_urls.cbegin(), m_urls.cend(), isTls))
            QSslSocket::supportsSsl();
        m_deadline.start(m_timeouts.resource);
        startMore();
        if (!allDone())
            m_loop.exec();
        endAll();
        m_running.clear();
        // The ended tests' sockets, handed over for deletion while the loop ran.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m_results;
    }

    std::chrono::milliseconds requestTimeout() const { return m_timeouts.request; }

    // Called by a test when it has its answer; it is deleted later.
    void ended(HostTest *test, bool answered)
    {
        m_results[test->index()] = answered;
        ++m_done;
        for (auto it = m_running.begin(); it != m_running.end(); ++it) {
            if (it->get() == test) {
                it->release()->deleteLater();
                m_running.erase(it);
                break;
            }
        }
        if (!m_ending && !m_starting)
            startMore();
        if (allDone())
            m_loop.quit();
    }

private:
    bool allDone() const { return m_done == m_urls.size(); }

    void startMore()
    {
        // A test may end while it starts (a URL it cannot ask); this loop then goes on.
        m_starting = true;
        while (m_next < m_urls.size() && m_running.size() < std::size_t(maxConnections)) {
            const qsizetype index = m_next++;
            m_running.push_back(std::make_unique<HostTest>(*this, index, m_urls.at(index)));
            m_running.back()->start();
        }
        m_starting = false;
    }

    // The round is over: every running test ends with what it has; the waiting ones never
    // started and do not answer.
    void endAll()
    {
        m_ending = true;
        while (!m_running.empty())
            m_running.front()->endNow();
        m_done += m_urls.size() - m_next;
        m_next = m_urls.size();
        m_loop.quit();
    }

    const QList<QUrl> &m_urls;
    StatusMonitor::ProbeTimeouts m_timeouts;
    QList<bool> m_results;
    std::vector<std::unique_ptr<HostTest>> m_running;
    qsizetype m_next = 0;
    qsizetype m_done = 0;
    bool m_starting = false;
    bool m_ending = false;
    QTimer m_deadline;
    QEventLoop m_loop;
};

HostTest::HostTest(Round &round, qsizetype index, const QUrl &url)
    : m_round(round)
    , m_index(index)
    , m_url(url)
{
    m_idle.setSingleShot(true);
    m_idle.setTimerType(Qt::PreciseTimer);
    m_idle.setInterval(round.requestTimeout());
    connect(&m_idle, &QTimer::timeout, this, [this] { finish(answeredSoFar()); });
}

HostTest::~HostTest()
{
    dropSocket();
}

void HostTest::start()
{
    request(m_url);
}

void HostTest::request(const QUrl &url)
{
    dropSocket();
    m_url = url;
    m_stage = Stage::StatusLine;
    m_received.clear();
    m_headerBytes = 0;
    if (!isWebScheme(url.scheme()) || url.host().isEmpty()) {
        finish(false);
        return;
    }
    m_idle.start();
    if (isTls(url)) {
        auto *socket = new QSslSocket(this);
        m_socket = socket;
        connect(socket, &QSslSocket::encrypted, this, &HostTest::send);
    } else {
        m_socket = new QTcpSocket(this);
        connect(m_socket, &QTcpSocket::connected, this, &HostTest::send);
    }
    m_socket->setReadBufferSize(socketBufferSize);
    connect(m_socket, &QTcpSocket::readyRead, this, &HostTest::read);
    connect(m_socket, &QTcpSocket::disconnected, this, &HostTest::closed);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &HostTest::closed);
    if (auto *tls = qobject_cast<QSslSocket *>(m_socket))
        tls->connectToHostEncrypted(url.host(), portOf(url));
    else
        m_socket->connectToHost(url.host(), portOf(url));
}

void HostTest::send()
{
    if (m_socket)
        m_socket->write(headRequest(m_url));
}

void HostTest::read()
{
    if (m_finished || !m_socket)
        return;
    // Take what arrived in small pieces, so that a flood is never held in memory; stop as soon
    // as the answer is decided.
    QTcpSocket *socket = m_socket;
    char chunk[4096];
    while (!m_finished && m_socket == socket) {
        const qint64 got = socket->read(chunk, sizeof chunk);
        if (got <= 0)
            break;
        m_idle.start();
        m_received.append(chunk, got);
        if (m_stage == Stage::StatusLine)
            readStatusLine();
        else
            readRedirectHeaders();
    }
}

void HostTest::readStatusLine()
{
    if (!mayBeStatusLine(m_received)) {
        finish(true);
        return;
    }
    const qsizetype end = m_received.indexOf('\n');
    if (end < 0) {
        if (m_received.size() > maxStatusLine)
            finish(true);
        return;
    }
    const std::optional<int> code = statusCode(QByteArrayView(m_received).first(end));
    if (!code || !isRedirect(*code)) {
        finish(true);
        return;
    }
    m_stage = Stage::RedirectHeaders;
    m_received.remove(0, end + 1);
    m_headerBytes = end + 1;
    readRedirectHeaders();
}

void HostTest::readRedirectHeaders()
{
    while (!m_finished) {
        const qsizetype end = m_received.indexOf('\n');
        if (end < 0)
            break;
        QByteArrayView line = QByteArrayView(m_received).first(end);
        if (line.endsWith('\r'))
            line.chop(1);
        // The end of the header block without a Location: the redirect itself is the answer.
        if (line.isEmpty()) {
            finish(true);
            return;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.first(colon).trimmed().compare("location", Qt::CaseInsensitive) == 0) {
            const QByteArray location = line.sliced(colon + 1).trimmed().toByteArray();
            follow(location);
            return;
        }
        m_headerBytes += end + 1;
        m_received.remove(0, end + 1);
    }
    if (!m_finished && m_headerBytes + m_received.size() > maxRedirectHeaders)
        finish(true);
}

void HostTest::follow(QByteArrayView location)
{
    const QUrl relative(QString::fromUtf8(location), QUrl::TolerantMode);
    if (location.isEmpty() || !relative.isValid()) {
        // A Location that names nothing: nothing to follow, the redirect is the answer.
        finish(true);
        return;
    }
    if (++m_redirects > maxRedirects) {
        finish(false);
        return;
    }
    request(m_url.resolved(relative));
}

void HostTest::closed()
{
    if (m_finished || !m_socket)
        return;
    // Whatever arrived before the close is still part of the answer.
    read();
    if (!m_finished)
        finish(answeredSoFar());
}

void HostTest::finish(bool answered)
{
    if (m_finished)
        return;
    m_finished = true;
    m_idle.stop();
    dropSocket();
    m_round.ended(this, answered);
}

void HostTest::dropSocket()
{
    if (!m_socket)
        return;
    QTcpSocket *socket = std::exchange(m_socket, nullptr);
    socket->disconnect(this);
    socket->abort();
    // It may be the sender of the signal being handled.
    socket->deleteLater();
}

} // namespace

QList<bool> reachable(const QList<QUrl> &urls, const StatusMonitor::ProbeTimeouts &timeouts)
{
    Round round(urls, timeouts);
    return round.run();
}

} // namespace StatusProbeHosts
