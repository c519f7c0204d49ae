#include "support/smalltmpfs.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

SmallTmpfs::SmallTmpfs(const QString &size)
{
    QDir().mkpath(path());
    if (::geteuid() != 0)
        return;
    const QByteArray options = "size=" + size.toLatin1();
    m_mounted = ::mount("tmpfs", QFile::encodeName(path()).constData(), "tmpfs",
                        MS_NOSUID | MS_NODEV, options.constData())
                == 0;
}

SmallTmpfs::~SmallTmpfs()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
}

qint64 SmallTmpfs::fill(const QString &name) const
{
    QFile file(path() + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 0;
    const QByteArray block(4096, 'f');
    qint64 total = 0;
    for (;;) {
        const qint64 written = file.write(block);
        if (written <= 0)
            break;
        total += written;
    }
    // Whatever space is left is smaller than a block: take it byte by byte.
    while (file.write("f", 1) == 1)
        ++total;
    return total;
}

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    struct rlimit limit;
    ::getrlimit(RLIMIT_FSIZE, &limit);
    m_oldSoft = qint64(limit.rlim_cur);
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = rlim_t(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    struct rlimit limit;
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(m_oldSoft);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_oldHandler);
}
