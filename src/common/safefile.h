#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

// File operations for paths that anyone may have put anything at: reading that never blocks
// and never reads without bound, a fingerprint to notice a file that someone else replaced or
// changed, and the two ways of putting a file aside without replacing another one.
namespace SafeFile {

// What tells one state of a file from another: a new file (a rename over it) has a new inode, a
// change in place a new size or modification time. A change of mode or of the link count is not
// a change of the content and does not count.
struct Identity
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;

    friend bool operator==(const Identity &, const Identity &) = default;
};

enum class Kind {
    Missing,    // nothing at the path (a link that leads nowhere counts as nothing)
    Regular,    // a regular file of at most the size asked for: read
    TooLarge,   // a regular file larger than that: not read
    Directory,  // a folder
    Special,    // a fifo, a device or a socket: never opened
    Unreadable, // something that could not be examined or read (no permission, an I/O error)
};

struct Contents
{
    Kind kind = Kind::Missing;
    QByteArray bytes;                 // the whole file, for Kind::Regular
    std::optional<Identity> identity; // of what was examined, when anything is there
    QString error;                    // the reason, for Kind::Unreadable
};

// Reads the file at `path`, following links, when it is a regular file of at most `maxSize`
// bytes. Anything else is only examined: a fifo or a device is never opened, so the call never
// blocks, and a file that grows while it is read is cut off at `maxSize` + 1 bytes and reported
// as too large.
Contents read(const QString &path, qint64 maxSize);

// The identity of what is at `path`, following links; nothing when nothing is there.
std::optional<Identity> identity(const QString &path);

// Renames `from` (the entry itself: a link is not followed) to `to`, unless something is already
// at `to`. On failure returns false and the reason in `error`.
bool renameNew(const QString &from, const QString &to, QString *error = nullptr);

// Writes `data` to a new file at `to`, unless something is already there; synced to the disk.
// On failure returns false with the reason in `error`, and leaves nothing at `to`.
bool writeNew(const QString &to, const QByteArray &data, QString *error = nullptr);

} // namespace SafeFile
