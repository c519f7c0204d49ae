#include "core/storedisk.h"

#include "common/atomicfile.h"
#include "platform/systemlog.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

void log(const QString &line)
{
    SystemLog::shared().write(QStringLiteral("Zandrit: ") + line);
}

} // namespace

StoreDisk::StoreDisk(QString path)
    : m_path(std::move(path))
{
}

std::optional<QByteArray> StoreDisk::read()
{
    SafeFile::Contents contents = SafeFile::read(m_path, maxFileSize);
    m_known = contents.identity;
    if (contents.kind == SafeFile::Kind::Regular)
        return std::move(contents.bytes);
    if (!keepAside(contents, QStringLiteral("Gespeicherte Einträge nicht lesbar")))
        block();
    return std::nullopt;
}

void StoreDisk::setAside(const QByteArray &bytes)
{
    if (!copyAside(bytes, QStringLiteral("Gespeicherte Einträge nicht lesbar")))
        block();
}

bool StoreDisk::write(const QByteArray &data, QString *error)
{
    if (m_saveBlocked) {
        *error = QStringLiteral("unreadable store file kept unchanged: ") + m_path;
        return false;
    }
    const std::optional<SafeFile::Identity> now = SafeFile::identity(m_path);
    if (now && now != m_known) {
        // Someone else wrote the file since the store last read or wrote it: their version is
        // kept before it is replaced.
        const SafeFile::Contents other = SafeFile::read(m_path, maxFileSize);
        if (!keepAside(other, QStringLiteral("Gespeicherte Einträge von außen geändert"))) {
            *error = QStringLiteral("changed store file kept unchanged: ") + m_path;
            return false;
        }
        // A copy is made once: should the write below fail, the next save finds the file it
        // has already kept. (A file moved aside is gone, and nothing is known there now.)
        if (other.kind == SafeFile::Kind::Regular)
            m_known = other.identity;
    }
    if (!AtomicFile::write(m_path, data, error))
        return false;
    m_known = SafeFile::identity(m_path);
    return true;
}

bool StoreDisk::keepAside(const SafeFile::Contents &contents, const QString &why)
{
    switch (contents.kind) {
    case SafeFile::Kind::Missing: return true;
    case SafeFile::Kind::Regular: return copyAside(contents.bytes, why);
    // Neither is read: the entry itself (a fifo, a device, a link to one, a huge file) is
    // renamed.
    case SafeFile::Kind::Special:
        return moveAside(why + QStringLiteral(" (keine gewöhnliche Datei)"));
    case SafeFile::Kind::TooLarge:
        return moveAside(why
                         + QStringLiteral(" (größer als %1 MiB)").arg(maxFileSize / (1024 * 1024)));
    case SafeFile::Kind::Directory:
    case SafeFile::Kind::Unreadable: return false;
    }
    return false;
}

std::optional<QString> StoreDisk::putAside(const std::function<bool(const QString &)> &place)
{
    const QString base = m_path + QStringLiteral(".corrupt-")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString target =
            attempt == 1 ? base : base + QLatin1Char('-') + QString::number(attempt);
        const QFileInfo info(target);
        if (info.exists() || info.isSymLink())
            continue;
        // Neither way of placing replaces a file that appeared meanwhile.
        if (place(target))
            return target;
        return std::nullopt;
    }
    return std::nullopt;
}

bool StoreDisk::moveAside(const QString &why)
{
    const auto target =
        putAside([&](const QString &to) { return SafeFile::renameNew(m_path, to); });
    if (!target)
        return false;
    log(why + QStringLiteral(", beiseitegelegt: ") + *target);
    m_known.reset();
    return true;
}

bool StoreDisk::copyAside(const QByteArray &bytes, const QString &why)
{
    const auto target = putAside([&](const QString &to) { return SafeFile::writeNew(to, bytes); });
    if (!target)
        return false;
    log(why + QStringLiteral(", Kopie: ") + *target);
    return true;
}

void StoreDisk::block()
{
    m_saveBlocked = true;
    log(QStringLiteral("Gespeicherte Einträge nicht lesbar und nicht kopierbar, "
                       "die Datei bleibt unverändert: ")
        + m_path);
}
