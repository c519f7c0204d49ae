#include "core/iconcache.h"

#include "common/pathtext.h"
#include "platform/fileicons.h"
#include "platform/symbols.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <charconv>
#include <cmath>
#include <list>
#include <map>
#include <tuple>
#include <unordered_map>

namespace IconCache {

namespace {

// What a picture was drawn from: the base icon's identity, the side and the pixel density.
using Drawing = std::tuple<qint64, int, qreal>;

// One distinct picture: the images drawn for it (one per pixel density) and the icon made of
// them, shared by every key whose images came out equal.
struct Picture
{
    QList<QImage> images;
    size_t hash = 0;
    QIcon icon;
    int users = 0;
    // The drawings known to give this picture.
    QList<Drawing> drawings;
};

using Pictures = std::list<Picture>;

struct Entry
{
    QString path;
    QIcon icon;
    Pictures::iterator picture;
};

// Node-based, so a returned reference stays valid while later keys are added.
struct Cache
{
    std::unordered_map<QString, Entry> table;
    Pictures pictures;
    std::unordered_multimap<size_t, Pictures::iterator> picturesByHash;
    // Many paths share one base icon (every text file, every folder): it is drawn once.
    std::map<Drawing, Pictures::iterator> picturesByDrawing;
};

Cache &cache()
{
    static Cache instance;
    return instance;
}

QIcon baseIcon(const QString &path)
{
    const QString file = PathText::outside(path);
    if (!file.isEmpty()) {
        if (std::optional<QIcon> icon = FileIcons::shared().presentIcon(file))
            return *std::move(icon);
    }
    return Symbols::shared().icon(QStringLiteral("questionmark.app"));
}

qreal screenRatio()
{
    return qApp ? qApp->devicePixelRatio() : 1.0;
}

// `base` drawn exactly `side` points square, at the screen's pixel density too where that is
// higher than 1.
QList<QImage> sizedImages(const QIcon &base, int side, qreal screen)
{
    QList<QImage> images;
    QList<qreal> ratios = {1.0};
    if (screen > 1.0)
        ratios.append(screen);
    for (qreal ratio : ratios) {
        QImage image = bitmap(base, qRound(side * ratio));
        image.setDevicePixelRatio(ratio);
        images.append(image);
    }
    return images;
}

size_t hashOf(const QList<QImage> &images)
{
    size_t hash = 0;
    for (const QImage &image : images)
        hash = qHash(QByteArrayView(image.constBits(), image.sizeInBytes()), hash);
    return hash;
}

// The picture made of `images`: one that holds equal images already, else a new one.
Pictures::iterator pictureOf(const QList<QImage> &images)
{
    Cache &c = cache();
    const size_t hash = hashOf(images);
    const auto [begin, end] = c.picturesByHash.equal_range(hash);
    for (auto it = begin; it != end; ++it) {
        if (it->second->images == images)
            return it->second;
    }
    QIcon icon;
    for (const QImage &image : images)
        icon.addPixmap(QPixmap::fromImage(image));
    c.pictures.push_front({images, hash, icon, 0, {}});
    c.picturesByHash.emplace(hash, c.pictures.begin());
    return c.pictures.begin();
}

// The picture of `base` drawn `side` points square.
Pictures::iterator picture(const QIcon &base, int side)
{
    Cache &c = cache();
    const qreal screen = screenRatio();
    const Drawing drawing{base.cacheKey(), side, screen};
    if (const auto known = c.picturesByDrawing.find(drawing); known != c.picturesByDrawing.end())
        return known->second;
    // A theme icon is shared with Qt's cache of theme icons, whose copy keeps every file it ever
    // drew from, decoded at the file's size (512 px where the theme has nothing nearer to 128):
    // draw from a copy of its own, which forgets those files with it.
    QIcon drawn = base;
    drawn.detach();
    const auto made = pictureOf(sizedImages(drawn, side, screen));
    c.picturesByDrawing.emplace(drawing, made);
    made->drawings.append(drawing);
    return made;
}

void release(Pictures::iterator picture)
{
    if (--picture->users > 0)
        return;
    Cache &c = cache();
    const auto [begin, end] = c.picturesByHash.equal_range(picture->hash);
    for (auto it = begin; it != end; ++it) {
        if (it->second == picture) {
            c.picturesByHash.erase(it);
            break;
        }
    }
    for (const Drawing &drawing : std::as_const(picture->drawings))
        c.picturesByDrawing.erase(drawing);
    c.pictures.erase(picture);
}

int sideOf(double size)
{
    return std::isfinite(size) && size >= 1.0 ? int(std::lround(size)) : 1;
}

} // namespace

QString key(const QString &path, double size)
{
    // Made for every entry at every change: one allocation for the whole key.
    QString key;
    key.reserve(path.size() + 32);
    key.append(path);
    key.append(QLatin1Char('#'));
    if (std::isfinite(size) && size == std::trunc(size) && std::fabs(size) < 1e16) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, qint64(size)).ptr;
        key.append(QLatin1StringView(digits, end - digits));
        key.append(QLatin1StringView(".0"));
    } else {
        key.append(QString::number(size, 'g', QLocale::FloatingPointShortest));
    }
    return key;
}

const QIcon &icon(const QString &path, double size)
{
    const QString k = key(path, size);
    auto &table = cache().table;
    auto found = table.find(k);
    if (found == table.end()) {
        const auto shared = picture(baseIcon(path), sideOf(size));
        ++shared->users;
        found = table.emplace(k, Entry{path, shared->icon, shared}).first;
    }
    return found->second.icon;
}

void retain(const QSet<QString> &paths)
{
    auto &table = cache().table;
    for (auto it = table.begin(); it != table.end();) {
        if (paths.contains(it->second.path)) {
            ++it;
            continue;
        }
        release(it->second.picture);
        it = table.erase(it);
    }
}

void retainFor(const QList<LaunchItem> &items)
{
    QSet<QString> paths;
    paths.reserve(items.size());
    for (const LaunchItem &item : items)
        paths.insert(item.iconSourcePath());
    retain(paths);
}

qsizetype count()
{
    return qsizetype(cache().table.size());
}

qsizetype pictureCount()
{
    return qsizetype(cache().pictures.size());
}

QImage bitmap(const QIcon &icon, int pixels)
{
    if (pixels <= 0)
        return {};
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (icon.isNull())
        return image;
    QPixmap source = icon.pixmap(QSize(pixels, pixels), 1.0);
    if (source.isNull())
        return image;
    source.setDevicePixelRatio(1.0);
    // Icons never grow on their own; a smaller one is scaled up to fill the square.
    if (source.width() != pixels && source.height() != pixels)
        source = source.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap((pixels - source.width()) / 2, (pixels - source.height()) / 2, source);
    return image;
}

} // namespace IconCache
