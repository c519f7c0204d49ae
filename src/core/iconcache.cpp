#include "core/iconcache.h"

#include "common/pathtext.h"
#include "platform/fileicons.h"
#include "platform/symbols.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <charconv>
#include <cmath>
#include <forward_list>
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

// One key: a size of a path.
struct Entry
{
    double size = 0;
    QIcon icon;
    Pictures::iterator picture;
};

// The keys of one path. Node-based, so a returned reference stays valid while later keys are
// added.
struct PathEntries
{
    std::forward_list<Entry> sizes;
    // The last retainFor() that found the path among its entries.
    quint64 retained = 0;
};

// By path, then by size: a request hashes its path only, and makes no key text.
struct Cache
{
    std::unordered_map<QString, PathEntries> table;
    qsizetype keys = 0;
    quint64 retainPasses = 0;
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

// The largest side drawn: above it an image would only cost memory (themes draw at most 512
// pixels), and far above it the side would not fit an int.
constexpr int maximumSide = 1024;

int sideOf(double size)
{
    if (!std::isfinite(size) || size < 1.0)
        return 1;
    return size >= maximumSide ? maximumSide : int(std::lround(size));
}

// Whether two sizes give one key text: equal values (0 and -0 among them), or both not a
// number.
bool sameKey(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Forgets every key of the path at `it` and the pictures only they used; the next entry.
std::unordered_map<QString, PathEntries>::iterator forget(
    std::unordered_map<QString, PathEntries>::iterator it)
{
    Cache &c = cache();
    for (const Entry &entry : it->second.sizes) {
        release(entry.picture);
        --c.keys;
    }
    return c.table.erase(it);
}

} // namespace

QString key(const QString &path, double size)
{
    // The table is looked up by path and size; this text names a key where one is shown.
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
    Cache &c = cache();
    PathEntries &entries = c.table[path];
    for (const Entry &entry : entries.sizes) {
        if (sameKey(entry.size, size))
            return entry.icon;
    }
    const auto shared = picture(baseIcon(path), sideOf(size));
    ++shared->users;
    ++c.keys;
    entries.sizes.push_front(Entry{size, shared->icon, shared});
    return entries.sizes.front().icon;
}

void retain(const QSet<QString> &paths)
{
    auto &table = cache().table;
    for (auto it = table.begin(); it != table.end();)
        it = paths.contains(it->first) ? std::next(it) : forget(it);
}

void retainFor(const QList<LaunchItem> &items)
{
    // Marks the paths in use and forgets the rest: no set of the entries' paths is made.
    Cache &c = cache();
    const quint64 pass = ++c.retainPasses;
    qsizetype marked = 0;
    for (const LaunchItem &item : items) {
        const auto found = c.table.find(item.iconSourcePath());
        if (found != c.table.end() && found->second.retained != pass) {
            found->second.retained = pass;
            ++marked;
        }
    }
    if (marked == qsizetype(c.table.size()))
        return;
    for (auto it = c.table.begin(); it != c.table.end();)
        it = it->second.retained == pass ? std::next(it) : forget(it);
}

qsizetype count()
{
    return cache().keys;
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
