#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace AtomicFile {

// Replaces the file at `path` with `data` in one step: the bytes go to a temporary file in the
// same folder, are synced to the disk, and the file is then renamed over the target. Readers see
// the old or the new content, never a part. The folder must exist. Every failure (a full disk,
// a file size limit, an I/O error, also one that only the sync reports) returns false and, when
// `error` is given, a readable description; the old file is then unchanged and no temporary file
// is left.
bool write(const QString &path, const QByteArray &data, QString *error = nullptr);

// Removes from `folder` the temporary files that write() leaves when the process is killed
// before its rename: regular files named like one of `fileNames` followed by a point and six
// random letters (six letters that read like a word, such as ".backup", are left alone).
// Nothing else is touched: no link, no folder, no other name. Returns how many were removed.
int removeLeftovers(const QString &folder, const QStringList &fileNames);

} // namespace AtomicFile
