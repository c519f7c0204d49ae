#include "platform/diskspace.h"

#include <QFile>
#include <limits>
#include <sys/statvfs.h>

namespace DiskSpace {

std::optional<qint64> availableBytes(const QString &path)
{
    // statvfs asks the file system itself, so it also answers where the mount table does not
    // list the path (a container or chroot, for example).
    struct statvfs info;
    if (::statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    const unsigned long long blocks = info.f_bavail;
    const unsigned long long blockSize = info.f_frsize ? info.f_frsize : info.f_bsize;
    if (blockSize != 0 && blocks > std::numeric_limits<qint64>::max() / blockSize)
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(blocks * blockSize);
}

} // namespace DiskSpace
