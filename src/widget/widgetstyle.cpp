#include "widget/widgetstyle.h"

#include "platform/symbols.h"

#include <QGuiApplication>
#include <QCache>
#include <QPainter>

namespace {

qreal factor(TextStyle style)
{
    switch (style) {
    case TextStyle::Body:
    case TextStyle::Headline: return 1.0;
    case TextStyle::Callout: return 0.92;
    case TextStyle::Subheadline: return 0.85;
    case TextStyle::Footnote:
    case TextStyle::Caption: return 0.77;
    case TextStyle::Caption2: return 0.73;
    }
    return 1.0;
}

QFont scaled(const QFont &base, qreal by)
{
    QFont font = base;
    if (base.pointSizeF() > 0)
        font.setPointSizeF(base.pointSizeF() * by);
    else
        font.setPixelSize(std::max(1, qRound(base.pixelSize() * by)));
    return font;
}

int index(TextStyle style, bool semibold)
{
    return int(style) * 2 + (semibold ? 1 : 0);
}

} // namespace

WidgetStyle::WidgetStyle(const QPalette &palette, const QFont &body)
    : m_palette(palette)
    , m_body(body)
{
    for (int i = 0; i < styleCount; ++i) {
        const auto style = TextStyle(i);
        QFont regular = scaled(body, factor(style));
        if (style == TextStyle::Headline)
            regular.setWeight(QFont::Bold);
        QFont semibold = regular;
        semibold.setWeight(style == TextStyle::Headline ? QFont::Bold : QFont::DemiBold);
        m_fonts.push_back(regular);
        m_fonts.push_back(semibold);
    }
    for (const QFont &font : m_fonts)
        m_metrics.emplace_back(font);
}

WidgetStyle WidgetStyle::current()
{
    return WidgetStyle(QGuiApplication::palette(), QGuiApplication::font());
}

QFont WidgetStyle::font(TextStyle style, bool semibold, qreal scale) const
{
    const QFont &font = m_fonts[index(style, semibold)];
    return qFuzzyCompare(scale, 1.0) ? font : scaled(font, scale);
}

const QFontMetricsF &WidgetStyle::metrics(TextStyle style, bool semibold) const
{
    return m_metrics[index(style, semibold)];
}

qreal WidgetStyle::symbolSize(TextStyle style) const
{
    return std::round(metrics(style).ascent());
}

QColor WidgetStyle::primary(qreal opacity) const
{
    QColor colour = m_palette.color(QPalette::WindowText);
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

QColor WidgetStyle::accent(qreal opacity) const
{
    QColor colour = m_palette.color(QPalette::Highlight);
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

QColor WidgetStyle::background() const
{
    const QColor window = m_palette.color(QPalette::Window);
    const QColor fill = tertiaryFill();
    const qreal a = fill.alphaF();
    return QColor::fromRgbF(float(window.redF() * (1 - a) + fill.redF() * a),
                            float(window.greenF() * (1 - a) + fill.greenF() * a),
                            float(window.blueF() * (1 - a) + fill.blueF() * a));
}

bool WidgetStyle::isDark() const
{
    return m_palette.color(QPalette::Window).lightnessF() < 0.5;
}

namespace {

// Drawn symbols by name, colour, size and pixel ratio. Bounded: the group symbols come from the
// feed, so a feed full of distinct names must not grow it without end; the least recently used
// drawings go first.
QCache<QString, QImage> &symbolCache()
{
    static QCache<QString, QImage> cache(WidgetStyle::symbolCacheLimit);
    return cache;
}

// Symbol names are short; a name longer than a file name can be names no symbol.
constexpr qsizetype longestSymbolName = 255;

} // namespace

QImage WidgetStyle::symbol(const QString &name, const QColor &colour, qreal size, qreal ratio) const
{
    if (name.isEmpty() || name.size() > longestSymbolName)
        return {};
    QCache<QString, QImage> &cache = symbolCache();
    const QString key = name + QLatin1Char('|') + colour.name(QColor::HexArgb) + QLatin1Char('|')
                        + QString::number(size) + QLatin1Char('|') + QString::number(ratio);
    if (const QImage *found = cache.object(key))
        return *found;
    QImage image;
    const QIcon icon = Symbols::shared().icon(name);
    if (!icon.isNull()) {
        const int edge = std::max(1, qRound(size * ratio));
        image = QImage(edge, edge, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        icon.paint(&painter, QRect(0, 0, edge, edge));
        // Symbols are masks: their shape in the asked colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), colour);
        painter.end();
        image.setDevicePixelRatio(ratio);
    }
    cache.insert(key, new QImage(image));
    return image;
}

qsizetype WidgetStyle::cachedSymbols()
{
    return symbolCache().count();
}
