#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace AtomicFile {

// Replaces the file at `path` with `data` in one step: the bytes go to a temporary file in the
// same folder, are synced to the disk, and the file is then renamed over the target. Readers see
// the old or the new content, never a part. A link at `path` is followed: the file it leads to
// is replaced, and the link stays. The folder must exist. An existing file keeps its permissions.
// Every failure (a full disk, a file size limit, an I/O error, also one that only the sync
// reports) returns false and, when `error` is given, a readable description; the old file is
// then unchanged and no temporary file is left.
bool write(const QString &path, const QByteArray &data, QString *error = nullptr);

// Takes the next `size` bytes at `data` of a file being written; false once a write failed
// (this call's or an earlier one's), after which further bytes are dropped.
using Sink = std::function<bool(const char *data, qsizetype size)>;

// write() with the content made on the way: `produce` gives it piece by piece to the sink it
// is handed, so that a large file never needs to be held whole. Everything else is as for the
// other write(): the old file stays unchanged and no temporary file is left when any piece
// fails, and the first failure is the one reported.
bool write(const QString &path, const std::function<void(const Sink &)> &produce,
           QString *error = nullptr);

// The name of a temporary file of write() for the target file name `fileName`:
// "<fileName>.zandrit-save-<process id>-<number>". Only write() makes names of this form.
QString temporaryName(const QString &fileName, qint64 processId, quint64 number);

// Whether `name` is the name of a temporary file of write() for the target file name
// `fileName`, exactly as temporaryName() forms it.
bool isTemporaryName(const QString &name, const QString &fileName);

// Removes from `folder` the temporary files that write() leaves when the process is killed
// before its rename: the regular files whose names isTemporaryName() recognises for one of
// `fileNames`. Nothing else is touched: no link, no folder, no other name. Returns how many were
// removed.
int removeLeftovers(const QString &folder, const QStringList &fileNames);

} // namespace AtomicFile
