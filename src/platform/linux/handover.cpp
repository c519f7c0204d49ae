#include "platform/linux/handover.h"

#include "common/pathtext.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace HandOver {
namespace {

const QByteArray header = QByteArrayLiteral("zandrit-handover 2 ");
constexpr qsizetype maxAnswerBytes = 1024 * 1024;

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Whether `folder` is a folder of the user's own that no one else may enter: made with mode
// 0700 when missing; refused when it is a link, not a folder or not the user's; narrowed to 0700
// when it is the user's but open to others.
bool ownPrivateFolder(const QString &folder, QString *error)
{
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        *error = QStringLiteral("%1: %2").arg(folder, systemError(errno));
        return false;
    }
    struct stat info;
    if (::lstat(name.constData(), &info) != 0) {
        *error = QStringLiteral("%1: %2").arg(folder, systemError(errno));
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        *error = QStringLiteral("%1: kein eigener Ordner des Benutzers").arg(folder);
        return false;
    }
    if ((info.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0) {
        *error = QStringLiteral("%1: %2").arg(folder, systemError(errno));
        return false;
    }
    return true;
}

// A folder "Zandrit-<uid>-XXXXXX" in the temporary folder that this user made before, in place
// of a usual one that was not usable, and that is still the user's own and private; empty when
// there is none.
QString madeBefore(const QString &prefix)
{
    const QFileInfo start(prefix);
    const QDir folder(start.absolutePath());
    const QStringList names = folder.entryList(
        {start.fileName() + QLatin1Char('*')},
        QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        const QString path = folder.filePath(name);
        struct stat info;
        if (name.size() == start.fileName().size() + 6
            && ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode)
            && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0)
            return path;
    }
    return {};
}

// The user's own folder for the socket: $XDG_RUNTIME_DIR/Zandrit, else (or when that is not
// usable) "Zandrit-<uid>" in the temporary folder. When something else holds that name (another
// user may have made it first), a folder of the user's own beside it: the one made for this
// before, else a new one.
QString runtimeFolder(QString *error)
{
    QStringList folders;
    const QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (PathText::isAbsolute(base))
        folders.append(base + QStringLiteral("/Zandrit"));
    const QString usual =
        QDir::tempPath() + QStringLiteral("/Zandrit-") + QString::number(::geteuid());
    folders.append(usual);
    QStringList refused;
    for (const QString &folder : std::as_const(folders)) {
        QString why;
        if (ownPrivateFolder(folder, &why))
            return folder;
        refused.append(why);
    }
    const QString prefix = usual + QLatin1Char('-');
    if (const QString before = madeBefore(prefix); !before.isEmpty())
        return before;
    // mkdtemp makes the folder with mode 0700 under a name nobody had.
    QByteArray name = QFile::encodeName(prefix + QStringLiteral("XXXXXX"));
    if (::mkdtemp(name.data()))
        return QFile::decodeName(name);
    refused.append(QStringLiteral("%1: %2").arg(QFile::decodeName(name), systemError(errno)));
    *error = refused.join(QStringLiteral("; "));
    return {};
}

// The address of the socket at `path`. A path longer than an address holds is reached through
// its folder, opened here: "/proc/self/fd/<n>/<name>" names the same socket, and the folder's
// permissions apply as they do to the path itself.
class SocketAddress
{
public:
    explicit SocketAddress(const QString &path)
    {
        m_address.sun_family = AF_UNIX;
        QByteArray name = QFile::encodeName(path);
        if (name.size() >= qsizetype(sizeof m_address.sun_path)) {
            const QFileInfo info(path);
            m_folder = ::open(QFile::encodeName(info.absolutePath()).constData(),
                              O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (m_folder < 0) {
                m_error = QStringLiteral("%1: %2").arg(info.absolutePath(), systemError(errno));
                return;
            }
            name = "/proc/self/fd/" + QByteArray::number(m_folder) + '/'
                   + QFile::encodeName(info.fileName());
        }
        if (name.isEmpty() || name.size() >= qsizetype(sizeof m_address.sun_path)) {
            m_error = QStringLiteral("%1: Pfad zu lang für einen Socket").arg(path);
            return;
        }
        std::memcpy(m_address.sun_path, name.constData(), size_t(name.size()));
        m_valid = true;
    }
    ~SocketAddress()
    {
        if (m_folder >= 0)
            ::close(m_folder);
    }
    SocketAddress(const SocketAddress &) = delete;
    SocketAddress &operator=(const SocketAddress &) = delete;

    bool isValid() const { return m_valid; }
    const QString &error() const { return m_error; }
    const sockaddr *get() const { return reinterpret_cast<const sockaddr *>(&m_address); }
    socklen_t size() const { return sizeof m_address; }

private:
    sockaddr_un m_address{};
    int m_folder = -1;
    bool m_valid = false;
    QString m_error;
};

// Waits for `events` on `fd` until `deadline`; false when the time ran out or polling failed.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, int(deadline.remainingTime()));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// A connected socket to `path`, or -1 with `error` set. A full backlog (the instance is busy
// starting) is waited out until the time-out.
int connectTo(const QString &path, int timeoutMs, QString *error)
{
    const SocketAddress address(path);
    if (!address.isValid()) {
        *error = address.error();
        return -1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = systemError(errno);
        return -1;
    }
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (::connect(fd, address.get(), address.size()) == 0)
            return fd;
        const int code = errno;
        if (code == EAGAIN && !deadline.hasExpired()) {
            QThread::msleep(5);
            continue;
        }
        if (code == EINTR)
            continue;
        *error = code == EAGAIN ? QStringLiteral("%1: keine Antwort").arg(path)
                                : QStringLiteral("%1: %2").arg(path, systemError(code));
        ::close(fd);
        return -1;
    }
}

// Everything until the other end closes, or nothing with `error` set.
std::optional<QByteArray> receiveAll(int fd, int timeoutMs, QString *error)
{
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            bytes.append(buffer, n);
            if (bytes.size() > maxAnswerBytes) {
                *error = QStringLiteral("Antwort zu lang");
                return std::nullopt;
            }
        } else if (n == 0) {
            return bytes;
        } else if (errno == EAGAIN) {
            if (!waitFor(fd, POLLIN, deadline)) {
                *error = QStringLiteral("Zeitüberschreitung beim Warten auf die Antwort");
                return std::nullopt;
            }
        } else if (errno != EINTR) {
            *error = systemError(errno);
            return std::nullopt;
        }
    }
}

} // namespace

bool sendAll(int fd, const QByteArray &bytes, int timeoutMs, QString *error)
{
    const QDeadlineTimer deadline(timeoutMs);
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n =
            ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (n < 0 && errno == EAGAIN) {
            if (!waitFor(fd, POLLOUT, deadline)) {
                *error = QStringLiteral("Zeitüberschreitung beim Senden");
                return false;
            }
        } else if (n < 0 && errno != EINTR) {
            *error = systemError(errno);
            return false;
        }
    }
    return true;
}

QString socketPath(const QString &storeFilePath, QString *error)
{
    const QString folder = runtimeFolder(error);
    if (folder.isEmpty())
        return {};
    // One socket per store: named by the store's canonical location.
    const QFileInfo store(storeFilePath);
    const QString canonical =
        store.absoluteDir().canonicalPath() + QLatin1Char('/') + store.fileName();
    const QByteArray digest =
        QCryptographicHash::hash(QFile::encodeName(canonical), QCryptographicHash::Sha256);
    return folder + QStringLiteral("/instance-") + QString::fromLatin1(digest.toHex().left(16))
           + QStringLiteral(".socket");
}

int listen(const QString &path, QString *error)
{
    const SocketAddress address(path);
    if (!address.isValid()) {
        *error = address.error();
        return -1;
    }
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    if (::lstat(name.constData(), &info) == 0 && !S_ISDIR(info.st_mode))
        ::unlink(name.constData());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = systemError(errno);
        return -1;
    }
    // A burst of later starts waits in the queue until the instance takes them.
    if (::bind(fd, address.get(), address.size()) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        *error = QStringLiteral("%1: %2").arg(path, systemError(errno));
        ::close(fd);
        return -1;
    }
    return fd;
}

QString send(const QString &path, SingleInstance::Request request, const QStringList &urls,
             const Timeouts &timeouts, bool *delivered)
{
    if (delivered)
        *delivered = false;
    QString error;
    const int fd = connectTo(path, timeouts.connectMs, &error);
    if (fd < 0)
        return error;
    std::optional<QByteArray> answer;
    if (peerUid(fd) != qint64(::geteuid())) {
        error = QStringLiteral("%1 gehört einem anderen Benutzer").arg(path);
    } else if (sendAll(fd, encodeRequest(request, urls), timeouts.sendMs, &error)
               && ::shutdown(fd, SHUT_WR) == 0) {
        // The instance reads a request only once it is whole, which it now is.
        if (delivered)
            *delivered = true;
        answer = receiveAll(fd, timeouts.answerMs, &error);
    } else if (error.isEmpty()) {
        error = systemError(errno);
    }
    ::close(fd);
    if (!answer)
        return error;
    const std::optional<QString> text = decodeAnswer(*answer);
    if (!text)
        return QStringLiteral("Zandrit hat die Übergabe nicht beantwortet");
    return *text;
}

QString toHolder(const StoreLock &lock, SingleInstance::Request request, const QStringList &urls,
                 bool *delivered)
{
    if (delivered)
        *delivered = false;
    if (lock.state() != StoreLock::State::Held)
        return QStringLiteral("kein laufendes Zandrit gefunden");
    if (lock.holderSocketPath().isEmpty()) {
        if (!lock.error().isEmpty())
            return lock.error();
        return QStringLiteral("der laufende Prozess (%1) nimmt keine Übergaben an")
            .arg(lock.holderPid());
    }
    return send(lock.holderSocketPath(), request, urls, {}, delivered);
}

QByteArray encodeRequest(SingleInstance::Request request, const QStringList &urls)
{
    QByteArray bytes = header;
    bytes += request == SingleInstance::Request::AddToZandrit ? "add\n" : "open\n";
    for (const QString &text : urls)
        bytes += text.toUtf8() + '\0';
    return bytes;
}

std::optional<Request> decodeRequest(const QByteArray &bytes)
{
    const qsizetype lineEnd = bytes.indexOf('\n');
    if (lineEnd < 0)
        return std::nullopt;
    const QByteArray line = bytes.left(lineEnd);
    Request request;
    if (line == header + "open")
        request.kind = SingleInstance::Request::Open;
    else if (line == header + "add")
        request.kind = SingleInstance::Request::AddToZandrit;
    else
        return std::nullopt;
    const QByteArray texts = bytes.mid(lineEnd + 1);
    if (!texts.isEmpty() && !texts.endsWith('\0'))
        return std::nullopt;
    qsizetype start = 0;
    while (start < texts.size()) {
        const qsizetype end = texts.indexOf('\0', start);
        request.urls.append(QString::fromUtf8(texts.mid(start, end - start)));
        start = end + 1;
    }
    return request;
}

QByteArray encodeAnswer(const QString &error)
{
    if (error.isEmpty())
        return QByteArrayLiteral("ok\n");
    return QByteArrayLiteral("error\n") + error.toUtf8();
}

std::optional<QString> decodeAnswer(const QByteArray &bytes)
{
    if (bytes == "ok\n")
        return QString();
    if (bytes.startsWith("error\n")) {
        const QString text = QString::fromUtf8(bytes.mid(6));
        return text.isEmpty() ? QStringLiteral("abgelehnt") : text;
    }
    return std::nullopt;
}

qint64 peerUid(int fd)
{
    qint64 uid = -1;
    qint64 pid = 0;
    return peerOf(fd, &uid, &pid) ? uid : -1;
}

bool peerOf(int fd, qint64 *uid, qint64 *pid)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    *uid = credentials.uid;
    *pid = credentials.pid;
    return true;
}

} // namespace HandOver
