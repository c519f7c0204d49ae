#include "common/atomicfile.h"

#include "common/pathtext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {
namespace {

const QLatin1String marker(".zandrit-save-");

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The file that a write to `path` replaces: `path` itself, or where the links at it lead (also
// to a file that does not exist yet). A chain of links that never ends stays at `path`.
QString finalTarget(const QString &path)
{
    QFileInfo info(PathText::outside(path));
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth) {
        const QString next = info.symLinkTarget();
        if (next.isEmpty())
            return path;
        info.setFile(next);
        if (!info.isSymLink())
            return info.filePath();
    }
    return path;
}

// Whether `text` is one or more ASCII digits without a leading zero (or "0").
bool isNumber(QStringView text)
{
    if (text.isEmpty() || (text.size() > 1 && text.front() == QLatin1Char('0')))
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// Closes the descriptor and removes the temporary file unless it was handed over.
struct Temporary
{
    QByteArray path;
    int fd = -1;
    ~Temporary()
    {
        if (fd >= 0)
            ::close(fd);
        if (!path.isEmpty())
            ::unlink(path.constData());
    }
};

std::atomic<quint64> nextNumber{1};

} // namespace

QString temporaryName(const QString &fileName, qint64 processId, quint64 number)
{
    return fileName + marker + QString::number(processId) + QLatin1Char('-')
           + QString::number(number);
}

bool isTemporaryName(const QString &name, const QString &fileName)
{
    if (!name.startsWith(fileName) || !QStringView(name).sliced(fileName.size()).startsWith(marker))
        return false;
    const QStringView rest = QStringView(name).sliced(fileName.size() + marker.size());
    const qsizetype dash = rest.indexOf(QLatin1Char('-'));
    return dash > 0 && isNumber(rest.first(dash)) && isNumber(rest.sliced(dash + 1));
}

bool write(const QString &path, const QByteArray &data, QString *error)
{
    return write(
        path, [&data](const Sink &sink) { sink(data.constData(), data.size()); }, error);
}

bool write(const QString &path, const std::function<void(const Sink &)> &produce, QString *error)
{
    const auto failed = [error](int code) {
        if (error)
            *error = systemError(code);
        return false;
    };
    const QString target = finalTarget(path);
    const QByteArray targetName = QFile::encodeName(target);
    struct stat existing;
    const bool exists = ::stat(targetName.constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return failed(EISDIR);

    const QFileInfo targetInfo(PathText::outside(target));
    Temporary temporary;
    // Until the permissions of the file it replaces are copied, nobody else may read it.
    const mode_t mode = exists ? 0600 : 0666;
    for (;;) {
        const QString name = temporaryName(targetInfo.fileName(), ::getpid(), nextNumber++);
        const QByteArray candidate = QFile::encodeName(targetInfo.dir().filePath(name));
        temporary.fd =
            ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (temporary.fd >= 0) {
            temporary.path = candidate;
            break;
        }
        // A file left by an earlier process of the same id: the next number is free.
        if (errno != EEXIST)
            return failed(errno);
    }

    // The first failure of a piece; the pieces after it are dropped.
    int writeError = 0;
    const Sink sink = [&](const char *data, qsizetype size) {
        // A short write (the disk filled up on the way) is retried, so that the next call
        // reports the system's reason.
        for (qsizetype done = 0; writeError == 0 && done < size;) {
            const ssize_t written = ::write(temporary.fd, data + done, size_t(size - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                writeError = written < 0 ? errno : ENOSPC;
            else
                done += written;
        }
        return writeError == 0;
    };
    produce(sink);
    if (writeError != 0)
        return failed(writeError);
    if (exists && ::fchmod(temporary.fd, existing.st_mode & 07777) != 0)
        return failed(errno);
    // A write error that only the sync reports (EIO, or ENOSPC on file systems that allocate
    // late) must keep the old file. EINVAL and ENOTSUP: the file system cannot sync, which is
    // nothing to report.
    if (::fdatasync(temporary.fd) != 0 && errno != EINVAL && errno != ENOTSUP && errno != ENOSYS)
        return failed(errno);
    const int fd = temporary.fd;
    temporary.fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        return failed(errno);
    if (::rename(temporary.path.constData(), targetName.constData()) != 0)
        return failed(errno);
    temporary.path.clear();
    return true;
}

int removeLeftovers(const QString &folder, const QStringList &fileNames)
{
    int removed = 0;
    const QDir dir(folder);
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        // Only regular files of our own naming; a link or anything else is the user's.
        if (info.isSymLink() || !info.isFile())
            continue;
        const QString name = info.fileName();
        const bool ours =
            std::any_of(fileNames.cbegin(), fileNames.cend(),
                        [&](const QString &target) { return isTemporaryName(name, target); });
        if (ours && QFile::remove(info.filePath()))
            ++removed;
    }
    return removed;
}

} // namespace AtomicFile
