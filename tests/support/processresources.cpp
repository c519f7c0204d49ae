#include "support/processresources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace ProcessResources {
namespace {

// The value of a "Name:   value kB" line of /proc/self/status.
qint64 statusValue(const QByteArray &name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (!line.startsWith(name + ':'))
            continue;
        const QList<QByteArray> words = line.sliced(name.size() + 1).simplified().split(' ');
        const qint64 value = words.value(0).toLongLong();
        return words.value(1) == "kB" ? value * 1024 : value;
    }
    return -1;
}

// The inodes of this process's sockets.
QSet<QByteArray> socketInodes()
{
    QSet<QByteArray> inodes;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files)) {
        const QString target = QFileInfo(fds.filePath(fd)).symLinkTarget();
        const QString name = target.section(u'/', -1);
        if (name.startsWith(QLatin1String("socket:[")))
            inodes.insert(name.sliced(8).chopped(1).toLatin1());
    }
    return inodes;
}

} // namespace

int threads()
{
    return int(statusValue("Threads"));
}

qint64 residentBytes()
{
    return statusValue("VmRSS");
}

qint64 peakResidentBytes()
{
    return statusValue("VmHWM");
}

bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

int connectionsTo(quint16 port)
{
    const QSet<QByteArray> inodes = socketInodes();
    const QByteArray remotePort = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    int count = 0;
    for (const QString &table : {QStringLiteral("/proc/self/net/tcp"),
                                 QStringLiteral("/proc/self/net/tcp6")}) {
        QFile file(table);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = file.readAll().split('\n');
        // "sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout
        // inode ..."
        for (const QByteArray &line : lines.mid(1)) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 10)
                continue;
            if (fields.at(2).endsWith(remotePort) && inodes.contains(fields.at(9)))
                ++count;
        }
    }
    return count;
}

} // namespace ProcessResources
