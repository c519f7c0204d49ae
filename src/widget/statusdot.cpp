#include "widget/statusdot.h"

#include <QPainter>

namespace StatusDot {

namespace {

constexpr int edge = 64;

} // namespace

QColor colour(Colour dot)
{
    switch (dot) {
    case Colour::Green: return QColor::fromRgbF(0.2f, 0.78f, 0.35f);
    case Colour::Red: return QColor::fromRgbF(0.93f, 0.27f, 0.27f);
    case Colour::Orange: return QColor::fromRgbF(1.0f, 0.62f, 0.04f);
    }
    return QColor::fromRgbF(0.93f, 0.27f, 0.27f);
}

QImage make(double red, double green, double blue)
{
    QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        // No memory for the bitmap: a one-pixel image of the colour still draws as a square.
        QImage fallback(1, 1, QImage::Format_ARGB32_Premultiplied);
        fallback.fill(QColor::fromRgbF(float(red), float(green), float(blue)));
        return fallback;
    }
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.4f));
    painter.drawEllipse(QRectF(2, 2, edge - 4, edge - 4));
    painter.setBrush(QColor::fromRgbF(float(red), float(green), float(blue)));
    painter.drawEllipse(QRectF(7, 7, edge - 14, edge - 14));
    return image;
}

namespace {

QImage made(Colour dot)
{
    const QColor disc = colour(dot);
    return make(disc.redF(), disc.greenF(), disc.blueF());
}

} // namespace

const QImage &green()
{
    static const QImage dot = made(Colour::Green);
    return dot;
}

const QImage &red()
{
    static const QImage dot = made(Colour::Red);
    return dot;
}

const QImage &orange()
{
    static const QImage dot = made(Colour::Orange);
    return dot;
}

const QImage &image(Colour dot)
{
    switch (dot) {
    case Colour::Green: return green();
    case Colour::Red: return red();
    case Colour::Orange: return orange();
    }
    return red();
}

} // namespace StatusDot
