#include "common/safefile.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFile {
namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

Identity identityOf(const struct stat &info)
{
    Identity id;
    id.device = info.st_dev;
    id.inode = info.st_ino;
    id.size = info.st_size;
    id.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return id;
}

Kind kindOf(const struct stat &info, qint64 maxSize)
{
    if (S_ISDIR(info.st_mode))
        return Kind::Directory;
    if (!S_ISREG(info.st_mode))
        return Kind::Special;
    return info.st_size > maxSize ? Kind::TooLarge : Kind::Regular;
}

// Closes the descriptor when it goes out of scope.
struct Descriptor
{
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

Contents read(const QString &path, qint64 maxSize)
{
    Contents contents;
    const QByteArray native = QFile::encodeName(path);
    const auto unreadable = [&] {
        contents.kind = Kind::Unreadable;
        contents.error = systemError(errno);
        return contents;
    };
    // Takes in what `info` says; whether it is a regular file to read.
    const auto examine = [&](const struct stat &info) {
        contents.identity = identityOf(info);
        contents.kind = kindOf(info, maxSize);
        return contents.kind == Kind::Regular;
    };
    struct stat info;
    // Look before opening: opening a device may already do something, opening a fifo waits for
    // a writer.
    if (::stat(native.constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? contents : unreadable();
    if (!examine(info))
        return contents;
    // Something else may be put there between the look and the opening: O_NONBLOCK keeps a fifo
    // from blocking the open, and the open file is looked at once more.
    const Descriptor file{::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0)
        return unreadable();
    if (!examine(info))
        return contents;

    // Read up to one byte more than allowed: a file that grew (or one that tells no size, as
    // those in /proc) is noticed without reading all of it.
    contents.bytes.resize(qsizetype(std::min<qint64>(info.st_size, maxSize) + 1));
    qint64 total = 0;
    for (;;) {
        if (total == contents.bytes.size()) {
            if (total > maxSize) {
                contents.kind = Kind::TooLarge;
                contents.bytes.clear();
                return contents;
            }
            contents.bytes.resize(qsizetype(std::min<qint64>(total * 2, maxSize + 1)));
        }
        const ssize_t got =
            ::read(file.fd, contents.bytes.data() + total, size_t(contents.bytes.size() - total));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            contents.bytes.clear();
            return unreadable();
        }
        if (got == 0)
            break;
        total += got;
    }
    contents.bytes.truncate(qsizetype(total));
    return contents;
}

std::optional<Identity> identity(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return identityOf(info);
}

bool renameNew(const QString &from, const QString &to, QString *error)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE)
        == 0)
        return true;
    int code = errno;
    if (code == EINVAL || code == ENOSYS) {
        // The file system cannot rename without replacing: look first, then rename.
        struct stat info;
        if (::lstat(target.constData(), &info) == 0) {
            code = EEXIST;
        } else if (::rename(source.constData(), target.constData()) == 0) {
            return true;
        } else {
            code = errno;
        }
    }
    if (error)
        *error = systemError(code);
    return false;
}

bool writeNew(const QString &to, const QByteArray &data, QString *error)
{
    const QByteArray target = QFile::encodeName(to);
    const Descriptor file{
        ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666)};
    if (file.fd < 0) {
        if (error)
            *error = systemError(errno);
        return false;
    }
    qint64 done = 0;
    int code = 0;
    while (done < data.size()) {
        const ssize_t written =
            ::write(file.fd, data.constData() + done, size_t(data.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            code = written < 0 ? errno : EIO;
            break;
        }
        done += written;
    }
    if (code == 0 && ::fdatasync(file.fd) != 0 && errno != EINVAL && errno != ENOTSUP)
        code = errno;
    if (code == 0)
        return true;
    ::unlink(target.constData());
    if (error)
        *error = systemError(code);
    return false;
}

} // namespace SafeFile
