#include "widget/widgetscene.h"

#include "widget/textfit.h"

#include <QPainter>
#include <QPainterPath>

namespace {

template <class... Ts>
struct Overloaded : Ts...
{
    using Ts::operator()...;
};

} // namespace

WidgetScene::WidgetScene(const WidgetStyle &style, const QSizeF &size)
    : m_style(style)
    , m_size(size)
{
}

qreal WidgetScene::textWidth(const QString &text, TextStyle style, bool semibold) const
{
    return TextFit::width(m_style.metrics(style, semibold), text);
}

QString WidgetScene::elided(const QString &text, TextStyle style, bool semibold, qreal width,
                            Qt::TextElideMode mode) const
{
    return TextFit::elided(m_style.metrics(style, semibold), text, width, mode);
}

void WidgetScene::addText(const QRectF &rect, const QString &shown, const QString &text,
                          TextStyle style, bool semibold, const QColor &colour,
                          Qt::Alignment alignment, qreal scale)
{
    SceneText line{rect, shown, style, semibold, colour, alignment, scale};
    line.rightToLeft = TextFit::isRightToLeft(text);
    add(std::move(line));
}

const WidgetHotspot *WidgetScene::hotspotAt(const QPointF &point) const
{
    for (auto it = m_hotspots.crbegin(); it != m_hotspots.crend(); ++it) {
        if (it->rect.contains(point))
            return &*it;
    }
    return nullptr;
}

void WidgetScene::paint(QPainter &painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(rect());
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    for (const ScenePrimitive &primitive : m_primitives) {
        std::visit(
            Overloaded{
                [&](const SceneShape &shape) {
                    painter.setPen(Qt::NoPen);
                    if (shape.fill.alpha() > 0) {
                        painter.setBrush(shape.fill);
                        painter.drawRoundedRect(shape.rect, shape.radius, shape.radius);
                    }
                    if (shape.stroke.alpha() > 0 && shape.strokeWidth > 0) {
                        const qreal half = shape.strokeWidth / 2;
                        painter.setBrush(Qt::NoBrush);
                        painter.setPen(QPen(shape.stroke, shape.strokeWidth));
                        painter.drawRoundedRect(shape.rect.adjusted(half, half, -half, -half),
                                                std::max<qreal>(0, shape.radius - half),
                                                std::max<qreal>(0, shape.radius - half));
                    }
                },
                [&](const SceneText &text) {
                    painter.setFont(m_style.font(text.style, text.semibold, text.scale));
                    painter.setPen(text.colour);
                    // The direction is the text's own, not the device's; left stays left.
                    painter.setLayoutDirection(text.rightToLeft ? Qt::RightToLeft
                                                                : Qt::LeftToRight);
                    int flags = int(text.alignment) | Qt::AlignAbsolute;
                    flags |= text.wrap ? Qt::TextWordWrap : Qt::TextSingleLine;
                    painter.drawText(text.rect, flags, text.text);
                },
                [&](const SceneSymbol &symbol) {
                    const QImage image =
                        m_style.symbol(symbol.name, symbol.colour, symbol.rect.width(), ratio);
                    if (!image.isNull())
                        painter.drawImage(symbol.rect, image);
                },
                [&](const SceneImage &image) {
                    if (image.image.isNull())
                        return;
                    QSizeF fitted = image.image.size();
                    fitted.scale(image.rect.size(), Qt::KeepAspectRatio);
                    QRectF target(QPointF(0, 0), fitted);
                    target.moveCenter(image.rect.center());
                    painter.drawImage(target, image.image);
                },
            },
            primitive);
    }
    painter.restore();
}

QImage WidgetScene::render(qreal ratio) const
{
    QImage image((m_size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter);
    painter.end();
    return image;
}
