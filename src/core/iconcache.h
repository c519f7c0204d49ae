#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

// The icon of a file-system path as a square image of a given size, made once per path and
// size for the life of the process and never pruned. Main thread only.
namespace IconCache {

// The image for `path` at `size` × `size` points: the file's, folder's or application's own
// icon, or the question-mark symbol when the path is empty or nothing is at it. The same path
// and size always give the identical object; the lookup behind it runs once per key.
const QIcon &icon(const QString &path, double size);

// The key of a request: the path, "#", and the size as decimal text of a floating-point
// number ("16.0" for 16).
QString key(const QString &path, double size);

// How many images the cache holds.
qsizetype count();

// The image drawn into a bitmap of exactly `pixels` × `pixels` (device pixel ratio 1), with
// transparent margins where the image is not square; null for a non-positive size.
QImage bitmap(const QIcon &icon, int pixels);

} // namespace IconCache
