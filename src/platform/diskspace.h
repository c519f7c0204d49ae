#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// Free space of file systems.
namespace DiskSpace {

// The bytes that an unprivileged user may still write on the file system holding `path`;
// nothing when the file system cannot be asked.
std::optional<qint64> availableBytes(const QString &path);

} // namespace DiskSpace
