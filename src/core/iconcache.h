#pragma once

#include "core/launchitem.h"

#include <QIcon>
#include <QImage>
#include <QSet>
#include <QString>

// The icon of a file-system path as a square image of a given size, made once per path and
// size and kept while an entry uses that path. Keys whose images come out equal share one
// picture, so the memory follows the distinct pictures, not the number of entries. Main thread
// only.
namespace IconCache {

// The image for `path` at `size` × `size` points: the file's, folder's or application's own
// icon, or the question-mark symbol when the path is empty or nothing is at it. The same path
// and size give the identical object until retain() forgets the path (copy the icon to keep it
// longer); the lookup behind it runs once per key while the key is kept.
const QIcon &icon(const QString &path, double size);

// Forgets every image whose path is not in `paths`.
void retain(const QSet<QString> &paths);

// retain() with the icon source paths of `items`: keeps what the entries use.
void retainFor(const QList<LaunchItem> &items);

// The key of a request: the path, "#", and the size as decimal text of a floating-point
// number ("16.0" for 16).
QString key(const QString &path, double size);

// How many keys the cache holds.
qsizetype count();

// How many distinct pictures those keys share.
qsizetype pictureCount();

// The image drawn into a bitmap of exactly `pixels` × `pixels` (device pixel ratio 1), with
// transparent margins where the image is not square; null for a non-positive size.
QImage bitmap(const QIcon &icon, int pixels);

} // namespace IconCache
