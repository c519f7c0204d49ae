#pragma once

// The floor of every save the benchmarks measure: the bytes, already encoded, written plainly
// and atomically, with nothing else: a new file beside the target, one write(), fdatasync(),
// close() and rename().

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace BenchFloor {

// Writes `bytes` to "<path>.floor-new", syncs it and renames it over `path`. False (and a
// line on stderr) when any step fails.
inline bool plainWrite(const QString &path, const QByteArray &bytes)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".floor-new";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        ok = written > 0;
        done += written;
    }
    ok = ok && ::fdatasync(fd) == 0;
    if (fd >= 0)
        ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.constData(), target.constData()) == 0;
    if (!ok)
        std::fprintf(stderr, "plain write of %s failed\n", target.constData());
    return ok;
}

} // namespace BenchFloor
