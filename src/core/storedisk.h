#pragma once

#include "common/safefile.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// The store file on disk, for the store alone: reading it without blocking and without reading
// without bound, putting aside what the store cannot load, and replacing it only while it is
// still the file the store last read or wrote. Whatever it puts aside keeps the name
// "<store file>.corrupt-<date>-<time>" (with "-2", "-3"... when that name is taken) beside the
// store file and is logged; nothing is ever replaced. Main thread only.
class StoreDisk
{
public:
    // The largest store file that is read: 64 MiB, room for well over 100,000 entries of usual
    // length. A larger one is put aside like an unreadable one.
    static constexpr qint64 maxFileSize = 64 * 1024 * 1024;

    explicit StoreDisk(QString path);

    // The bytes of the store file when it is a regular file (or a link to one) of at most
    // maxFileSize bytes. Nothing when there is no file, and nothing when there is something
    // that must not be read: a fifo, a device, a socket or a larger file is moved aside
    // unopened, and what cannot be moved (a folder, a file without read permission) blocks all
    // saves.
    std::optional<QByteArray> read();

    // Keeps `bytes`, the content last read from the store file, in a new file beside it, because
    // the store could not load them. When that fails all saves are blocked.
    void setAside(const QByteArray &bytes);

    // Replaces the store file with `data`. When the file is no longer the one last read or
    // written here (someone edited or replaced it), that version is put aside first. Returns
    // false with the reason in `error` when saves are blocked, when the other version could not
    // be put aside, or when the write failed; the file on disk is then unchanged.
    bool write(const QByteArray &data, QString *error);

    // Whether a file that could be neither read nor put aside keeps every save away.
    bool saveBlocked() const { return m_saveBlocked; }

private:
    // Calls `place` with the first free name "<store file>.corrupt-<date>-<time>[-<n>]"; returns
    // that name when `place` succeeded there.
    std::optional<QString> putAside(const std::function<bool(const QString &)> &place);
    // Keeps what `contents` found at the store file aside, as fits its kind, and logs `why`;
    // true also when nothing was there. False for what can be neither copied nor moved.
    bool keepAside(const SafeFile::Contents &contents, const QString &why);
    // Renames the store file aside (never opening it) and logs `why`.
    bool moveAside(const QString &why);
    // Writes `bytes` to a new file aside and logs `why`.
    bool copyAside(const QByteArray &bytes, const QString &why);
    void block();

    QString m_path;
    // The file as last read or written here; nothing while the store has seen no file.
    std::optional<SafeFile::Identity> m_known;
    bool m_saveBlocked = false;
};
