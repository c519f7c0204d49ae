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

const QString unreadable = QStringLiteral("Gespeicherte Einträge nicht lesbar");
const QString changedOutside = QStringLiteral("Gespeicherte Einträge von außen geändert");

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
    if (!keepAside(contents, Reason::Unreadable, unreadable))
        block();
    return std::nullopt;
}

std::optional<QString> StoreDisk::setAside(const QByteArray &bytes, Reason reason)
{
    const std::optional<QString> copy = copyAside(
        bytes, reason,
        reason == Reason::Unreadable ? unreadable
                                     : changedOutside + QStringLiteral(" und nicht lesbar"));
    if (!copy)
        block();
    return copy;
}

StoreDisk::OutsideChange StoreDisk::readOutsideChange()
{
    const std::optional<SafeFile::Identity> now = SafeFile::identity(m_path);
    if (!now || now == m_known)
        return {};
    SafeFile::Contents contents = SafeFile::read(m_path, maxFileSize);
    OutsideChange change;
    switch (contents.kind) {
    case SafeFile::Kind::Missing: return {};
    case SafeFile::Kind::Regular:
        // From now on this is the file the store knows: a save replaces it without a copy.
        m_known = contents.identity;
        m_saveBlocked = false;
        change.kind = OutsideChange::Kind::Written;
        change.bytes = std::move(contents.bytes);
        return change;
    case SafeFile::Kind::Special:
    case SafeFile::Kind::TooLarge:
        if (const auto aside = keepAside(contents, Reason::ChangedOutside, changedOutside)) {
            change.kind = OutsideChange::Kind::KeptAside;
            change.asidePath = *aside;
            return change;
        }
        break;
    case SafeFile::Kind::Directory:
    case SafeFile::Kind::Unreadable: break;
    }
    // Reported once: the next save fails on it and says so.
    m_known = contents.identity;
    change.kind = OutsideChange::Kind::Unusable;
    return change;
}

bool StoreDisk::write(const std::function<void(const AtomicFile::Sink &)> &produce,
                      QString *error, QString *keptAside)
{
    if (m_saveBlocked) {
        *error = QStringLiteral("unreadable store file kept unchanged: ") + m_path;
        return false;
    }
    const std::optional<SafeFile::Identity> now = SafeFile::identity(m_path);
    if (now && now != m_known) {
        // Someone else wrote the file since the store last read or wrote it, too shortly before
        // this save for the store to take it over: their version is kept before it is replaced.
        const SafeFile::Contents other = SafeFile::read(m_path, maxFileSize);
        const std::optional<QString> aside =
            keepAside(other, Reason::ChangedOutside, changedOutside);
        if (!aside) {
            *error = QStringLiteral("changed store file kept unchanged: ") + m_path;
            return false;
        }
        if (keptAside)
            *keptAside = *aside;
        // A copy is made once: should the write below fail, the next save finds the file it
        // has already kept. (A file moved aside is gone, and nothing is known there now.)
        if (other.kind == SafeFile::Kind::Regular)
            m_known = other.identity;
    }
    if (!AtomicFile::write(m_path, produce, error))
        return false;
    m_known = SafeFile::identity(m_path);
    return true;
}

std::optional<QString> StoreDisk::keepAside(const SafeFile::Contents &contents, Reason reason,
                                            const QString &why)
{
    switch (contents.kind) {
    case SafeFile::Kind::Missing: return QString();
    case SafeFile::Kind::Regular: return copyAside(contents.bytes, reason, why);
    // Neither is read: the entry itself (a fifo, a device, a link to one, a huge file) is
    // renamed.
    case SafeFile::Kind::Special:
        return moveAside(reason, why + QStringLiteral(" (keine gewöhnliche Datei)"));
    case SafeFile::Kind::TooLarge:
        return moveAside(
            reason, why + QStringLiteral(" (größer als %1 MiB)").arg(maxFileSize / (1024 * 1024)));
    case SafeFile::Kind::Directory:
    case SafeFile::Kind::Unreadable: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> StoreDisk::putAside(Reason reason,
                                           const std::function<bool(const QString &)> &place)
{
    const QString base = m_path
                         + (reason == Reason::Unreadable ? QStringLiteral(".corrupt-")
                                                         : QStringLiteral(".hand-edited-"))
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

std::optional<QString> StoreDisk::moveAside(Reason reason, const QString &why)
{
    const auto target =
        putAside(reason, [&](const QString &to) { return SafeFile::renameNew(m_path, to); });
    if (!target)
        return std::nullopt;
    log(why + QStringLiteral(", beiseitegelegt: ") + *target);
    m_known.reset();
    return target;
}

std::optional<QString> StoreDisk::copyAside(const QByteArray &bytes, Reason reason,
                                            const QString &why)
{
    const auto target =
        putAside(reason, [&](const QString &to) { return SafeFile::writeNew(to, bytes); });
    if (!target)
        return std::nullopt;
    log(why + QStringLiteral(", Kopie: ") + *target);
    return target;
}

void StoreDisk::block()
{
    m_saveBlocked = true;
    log(QStringLiteral("Gespeicherte Einträge nicht lesbar und nicht kopierbar, "
                       "die Datei bleibt unverändert: ")
        + m_path);
}
