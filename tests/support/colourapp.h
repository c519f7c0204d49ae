#pragma once

#include "support/testhome.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

// An application whose icon is one solid colour, so that a drawn icon shows whose it is:
// "<folder>/<name>.desktop" with an absolute Icon path to a 64 × 64 PNG of `colour`.
// Returns the path of the desktop entry.
inline QString writeColourApp(const QString &folder, const QString &name, const QColor &colour)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QString iconPath = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    TestHome::writeFile(iconPath, png);
    const QString entryPath = folder + QLatin1Char('/') + name + QStringLiteral(".desktop");
    TestHome::writeFile(entryPath, "[Desktop Entry]\nType=Application\nName=" + name.toUtf8()
                                       + "\nExec=true\nIcon=" + iconPath.toUtf8() + "\n");
    return entryPath;
}
