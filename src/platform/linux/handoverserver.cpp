#include "platform/linux/handoverserver.h"

#include "platform/linux/handover.h"
#include "platform/systemlog.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Time to get the answer out (it is small; the socket's buffer normally takes it at once).
constexpr int answerTimeoutMs = 1000;
// When the process has no descriptor left for a new connection, accepting rests this long.
constexpr int outOfDescriptorsPauseMs = 100;

} // namespace

// One later start: reads its request, then answers it and closes.
class HandOverServer::Connection : public QObject
{
public:
    Connection(int fd, qint64 pid, int timeoutMs, HandOverServer *server)
        : m_fd(fd)
        , m_pid(pid)
        , m_server(server)
        , m_notifier(fd, QSocketNotifier::Read)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, &Connection::read);
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { m_server->finish(this); });
        m_deadline.start(timeoutMs);
    }
    ~Connection() override { close(); }

    qint64 pid() const { return m_pid; }

    // Ends the connection now: the sender sees its end at once, whatever this process does
    // before the object itself goes (a launch's alert may hold the event loop in a nested one).
    void close()
    {
        if (m_fd < 0)
            return;
        m_notifier.setEnabled(false);
        m_deadline.stop();
        ::close(m_fd);
        m_fd = -1;
    }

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
            // The handler only takes the request; a sender that has gone meanwhile only loses
            // its answer.
            QString error;
            HandOver::sendAll(
                m_fd, HandOver::encodeAnswer(m_server->m_handler(request->kind, request->urls)),
                answerTimeoutMs, &error);
        }
        m_server->finish(this);
    }

    int m_fd;
    qint64 m_pid;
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
    , m_notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &HandOverServer::accept);
}

HandOverServer::~HandOverServer()
{
    m_connections.clear();
    ::close(m_fd);
    ::unlink(QFile::encodeName(m_path).constData());
}

void HandOverServer::accept()
{
    while (m_connections.size() < maxConnections) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE) {
                // The waiting connection stays in the queue; a finished one frees a
                // descriptor, or the pause ends.
                m_notifier->setEnabled(false);
                QTimer::singleShot(outOfDescriptorsPauseMs, this, &HandOverServer::resumeAccepting);
            }
            return; // EAGAIN: no more waiting; anything else: try at the next activation
        }
        qint64 uid = -1;
        qint64 pid = 0;
        if (!HandOver::peerOf(fd, &uid, &pid) || uid != qint64(::geteuid())) {
            SystemLog::shared().write(
                QStringLiteral("Zandrit: Übergabe eines anderen Benutzers abgewiesen (uid %1)")
                    .arg(uid));
            ::close(fd);
            continue;
        }
        const auto ofProcess = std::count_if(
            m_connections.begin(), m_connections.end(),
            [pid](const std::unique_ptr<Connection> &open) { return open->pid() == pid; });
        if (size_t(ofProcess) >= maxConnectionsPerProcess) {
            ::close(fd);
            continue;
        }
        m_connections.push_back(std::make_unique<Connection>(fd, pid, m_requestTimeoutMs, this));
    }
    // Full: the others wait in the socket's queue until a connection is done.
    m_notifier->setEnabled(false);
}

void HandOverServer::resumeAccepting()
{
    m_notifier->setEnabled(true);
}

void HandOverServer::finish(Connection *connection)
{
    // Called from the connection's own signal: closed now, deleted once control is back in the
    // event loop that called.
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        if (it->get() == connection) {
            connection->close();
            it->release()->deleteLater();
            m_connections.erase(it);
            resumeAccepting();
            return;
        }
    }
}
