#pragma once

#include "common/atomicfile.h"
#include "common/safefile.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// The store file on disk, for the store alone: reading it without blocking and without reading
// without bound, putting aside what the store cannot load, noticing a file that another program
// wrote, and replacing it only while it is still the file the store last read or wrote. What it
// puts aside is never replaced and keeps a name beside the store file that says why:
// "<store file>.corrupt-<date>-<time>" for a file that could not be loaded at start, and
// "<store file>.hand-edited-<date>-<time>" for a version that another program wrote while the
// store ran (with "-2", "-3"... when that name is taken). Each is logged. Main thread only.
class StoreDisk
{
public:
    // The largest store file that is read: 64 MiB, room for well over 100,000 entries of usual
    // length. A larger one is put aside like an unreadable one.
    static constexpr qint64 maxFileSize = 64 * 1024 * 1024;

    // Why something is put aside; it gives the copy's name.
    enum class Reason { Unreadable, ChangedOutside };

    explicit StoreDisk(QString path);

    // The bytes of the store file when it is a regular file (or a link to one) of at most
    // maxFileSize bytes. Nothing when there is no file, and nothing when there is something
    // that must not be read: a fifo, a device, a socket or a larger file is moved aside
    // unopened, and what cannot be moved (a folder, a file without read permission) blocks all
    // saves.
    std::optional<QByteArray> read();

    // Keeps `bytes`, the content last read from the store file, in a new file beside it, because
    // the store could not load them. Returns the copy's path; when that fails all saves are
    // blocked.
    std::optional<QString> setAside(const QByteArray &bytes, Reason reason = Reason::Unreadable);

    // What another program did to the store file since the store last read or wrote it.
    struct OutsideChange
    {
        enum class Kind {
            None,      // nothing: the file is the known one, or there is no file
            Written,   // a regular file: `bytes` holds it, and it is the known file from now on
            KeptAside, // something that must not be read, moved to `asidePath`
            Unusable,  // something that can be neither read nor moved (a folder, no permission)
        };
        Kind kind = Kind::None;
        QByteArray bytes;
        QString asidePath;
    };

    // Looks at the store file: whether another program replaced or changed it, and with what.
    OutsideChange readOutsideChange();

    // Replaces the store file with what `produce` gives, piece by piece, to the sink it is
    // handed (see AtomicFile::write()). When the file is no longer the one last read or
    // written here (someone edited or replaced it), that version is put aside first, and its
    // copy's path is given in `keptAside`. Returns false with the reason in `error` when saves
    // are blocked, when the other version could not be put aside, or when the write failed
    // (also part-way); the file on disk is then unchanged.
    bool write(const std::function<void(const AtomicFile::Sink &)> &produce, QString *error,
               QString *keptAside = nullptr);

    // Whether a file that could be neither read nor put aside keeps every save away.
    bool saveBlocked() const { return m_saveBlocked; }

private:
    // Calls `place` with the first free name for `reason`; returns that name when `place`
    // succeeded there.
    std::optional<QString> putAside(Reason reason,
                                    const std::function<bool(const QString &)> &place);
    // Keeps what `contents` found at the store file aside, as fits its kind, and logs `why`;
    // the path of what was put aside (empty when nothing was there). Nothing for what can be
    // neither copied nor moved.
    std::optional<QString> keepAside(const SafeFile::Contents &contents, Reason reason,
                                     const QString &why);
    // Renames the store file aside (never opening it) and logs `why`.
    std::optional<QString> moveAside(Reason reason, const QString &why);
    // Writes `bytes` to a new file aside and logs `why`.
    std::optional<QString> copyAside(const QByteArray &bytes, Reason reason, const QString &why);
    void block();

    QString m_path;
    // The file as last read or written here; nothing while the store has seen no file.
    std::optional<SafeFile::Identity> m_known;
    bool m_saveBlocked = false;
};
