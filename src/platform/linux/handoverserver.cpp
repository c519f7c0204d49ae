#include "platform/linux/handoverserver.h"

#include "platform/linux/handover.h"
#include "platform/systemlog.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// At most this many later starts are read at once; more are closed unanswered.
constexpr size_t maxConnections = 16;
// Time to get the answer out (it is small; the socket's buffer normally takes it at once).
constexpr int answerTimeoutMs = 1000;

} // namespace

// One later start: reads its request, then answers it and closes.
class HandOverServer::Connection : public QObject
{
public:
    Connection(int fd, int timeoutMs, HandOverServer *server)
        : m_fd(fd)
        , m_server(server)
        , m_notifier(fd, QSocketNotifier::Read)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, &Connection::read);
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { m_server->finish(this); });
        m_deadline.start(timeoutMs);
    }
    ~Connection() override { ::close(m_fd); }

private:
    // Reads what has come; the request is whole once the sender has closed its side.
    void read()
    {
        char buffer[16384];
        bool whole = false;
        for (;;) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                m_bytes.append(buffer, n);
                if (m_bytes.size() > HandOver::maxRequestBytes)
                    break;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN)
                return; // more to come
            whole = n == 0;
            break;
        }
        m_notifier.setEnabled(false);
        m_deadline.stop();
        const std::optional<HandOver::Request> request =
            whole ? HandOver::decodeRequest(m_bytes) : std::nullopt;
        if (request) {
            // A sender that has gone meanwhile only loses its answer.
            QString error;
            HandOver::sendAll(
                m_fd, HandOver::encodeAnswer(m_server->m_handler(request->kind, request->urls)),
                answerTimeoutMs, &error);
        }
        m_server->finish(this);
    }

    int m_fd;
    HandOverServer *m_server;
    QSocketNotifier m_notifier;
    QTimer m_deadline;
    QByteArray m_bytes;
};

HandOverServer::HandOverServer(int fd, const QString &path, Handler handler, QObject *parent)
    : QObject(parent)
    , m_fd(fd)
    , m_path(path)
    , m_handler(std::move(handler))
{
    auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &HandOverServer::accept);
}

HandOverServer::~HandOverServer()
{
    m_connections.clear();
    ::close(m_fd);
    ::unlink(QFile::encodeName(m_path).constData());
}

void HandOverServer::accept()
{
    for (;;) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // EAGAIN: no more waiting; anything else: try at the next activation
        }
        const qint64 uid = HandOver::peerUid(fd);
        if (uid != qint64(::geteuid())) {
            SystemLog::shared().write(
                QStringLiteral("Zandrit: Übergabe eines anderen Benutzers abgewiesen (uid %1)")
                    .arg(uid));
            ::close(fd);
            continue;
        }
        if (m_connections.size() >= maxConnections) {
            ::close(fd);
            continue;
        }
        m_connections.push_back(std::make_unique<Connection>(fd, m_requestTimeoutMs, this));
    }
}

void HandOverServer::finish(Connection *connection)
{
    // Called from the connection's own signal: it is deleted once control is back in the loop.
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        if (it->get() == connection) {
            it->release()->deleteLater();
            m_connections.erase(it);
            return;
        }
    }
}
