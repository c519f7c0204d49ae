#pragma once

#include <QByteArray>
#include <QString>

namespace AtomicFile {

// Replaces the file at `path` with `data` in one step: the bytes go to a temporary file in the
// same folder, which is then renamed over the target. Readers see the old or the new content,
// never a part. The folder must exist. On failure returns false and, when `error` is given,
// a readable description; the old file is then unchanged.
bool write(const QString &path, const QByteArray &data, QString *error = nullptr);

} // namespace AtomicFile
