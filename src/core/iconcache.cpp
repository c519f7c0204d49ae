#include "core/iconcache.h"

#include "platform/fileicons.h"
#include "platform/symbols.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <cmath>
#include <unordered_map>

namespace IconCache {

namespace {

// Node-based, so a returned reference stays valid while later keys are added.
std::unordered_map<QString, QIcon> &table()
{
    static std::unordered_map<QString, QIcon> cache;
    return cache;
}

QIcon baseIcon(const QString &path)
{
    if (!path.isEmpty() && QFileInfo::exists(path))
        return FileIcons::shared().icon(path);
    return Symbols::shared().icon(QStringLiteral("questionmark.app"));
}

// A copy of `base` that is exactly `side` points square, at the screen's pixel density too
// where that is higher than 1.
QIcon sizedCopy(const QIcon &base, int side)
{
    QIcon copy;
    QList<qreal> ratios = {1.0};
    if (qApp && qApp->devicePixelRatio() > 1.0)
        ratios.append(qApp->devicePixelRatio());
    for (qreal ratio : ratios) {
        QImage image = bitmap(base, qRound(side * ratio));
        image.setDevicePixelRatio(ratio);
        copy.addPixmap(QPixmap::fromImage(image));
    }
    return copy;
}

int sideOf(double size)
{
    return std::isfinite(size) && size >= 1.0 ? int(std::lround(size)) : 1;
}

} // namespace

QString key(const QString &path, double size)
{
    QString text;
    if (std::isfinite(size) && size == std::trunc(size) && std::fabs(size) < 1e16)
        text = QString::number(qint64(size)) + QStringLiteral(".0");
    else
        text = QString::number(size, 'g', QLocale::FloatingPointShortest);
    return path + QLatin1Char('#') + text;
}

const QIcon &icon(const QString &path, double size)
{
    const QString k = key(path, size);
    auto found = table().find(k);
    if (found == table().end())
        found = table().emplace(k, sizedCopy(baseIcon(path), sideOf(size))).first;
    return found->second;
}

qsizetype count()
{
    return qsizetype(table().size());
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
