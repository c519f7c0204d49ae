#include "platform/linux/storelock.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long a later start waits for the holder to write its record: the holder writes it right
// after taking the lock, before it sets up anything else.
constexpr int recordWaitMs = 2000;

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

StoreLock::StoreLock(const QString &storeFilePath)
    : m_path(storeFilePath + QStringLiteral(".lock"))
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        m_error = QStringLiteral("%1: Ordner kann nicht angelegt werden").arg(folder);
        return;
    }
    const QByteArray name = QFile::encodeName(m_path);
    m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        m_error = QStringLiteral("%1: %2").arg(m_path, systemError(errno));
        return;
    }
    struct stat info;
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        m_error = QStringLiteral("%1: keine gewöhnliche Datei").arg(m_path);
        ::close(m_fd);
        m_fd = -1;
        return;
    }

    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            // Whatever the file holds is the record of an ended holder: cleared at once, so
            // that no later start takes it for this process's and sends to a socket nobody
            // listens on.
            if (::ftruncate(m_fd, 0) != 0) {
                m_error = QStringLiteral("%1: %2").arg(m_path, systemError(errno));
                ::close(m_fd);
                m_fd = -1;
                m_state = State::Unavailable;
                return;
            }
            m_state = State::Taken;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            m_error = QStringLiteral("%1: %2").arg(m_path, systemError(errno));
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        m_state = State::Held;
        // The holder may have just taken the lock and not yet written its record; or it may
        // have ended meanwhile, which the next round's flock finds out.
        if (readRecord())
            return;
        if (clock.elapsed() >= recordWaitMs) {
            m_error =
                QStringLiteral("%1: der laufende Prozess hat sich nicht eingetragen").arg(m_path);
            return;
        }
        QThread::msleep(5);
    }
}

StoreLock::~StoreLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool StoreLock::writeRecord(const QString &socketPath)
{
    if (m_state != State::Taken)
        return false;
    const QByteArray record =
        QByteArray::number(qint64(::getpid())) + '\n' + QFile::encodeName(socketPath) + '\n';
    if (::ftruncate(m_fd, 0) != 0)
        return false;
    return ::pwrite(m_fd, record.constData(), size_t(record.size()), 0) == record.size();
}

bool StoreLock::readRecord()
{
    char buffer[4096];
    const ssize_t length = ::pread(m_fd, buffer, sizeof buffer, 0);
    if (length <= 0)
        return false;
    // A record is complete with its second line feed; anything else is still being written.
    const QByteArray text(buffer, length);
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() != 3 || !lines.at(2).isEmpty())
        return false;
    bool number = false;
    const qint64 pid = lines.at(0).toLongLong(&number);
    if (!number || pid <= 0)
        return false;
    m_holderPid = pid;
    m_holderSocketPath = QFile::decodeName(lines.at(1));
    return true;
}
