#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPalette>
#include <vector>

// The text styles the widget's views name, relative to the desktop's body font: body ×1,
// headline = body bold, callout ×0.92, subheadline ×0.85, footnote and caption ×0.77,
// caption 2 ×0.73.
enum class TextStyle { Body, Headline, Callout, Subheadline, Footnote, Caption, Caption2 };

// Fonts and colours of the widget, taken from the desktop's palette and font: primary is the
// palette's text colour, secondary that colour at 55 %, the tertiary and quaternary fills that
// colour at 8 % and 5 %, accent the palette's highlight. Light or dark follows the palette.
class WidgetStyle
{
public:
    WidgetStyle(const QPalette &palette, const QFont &body);

    // The application's palette and font.
    static WidgetStyle current();

    // The font of `style`, semibold when asked, scaled by `scale` (a text that shrinks to fit).
    QFont font(TextStyle style, bool semibold = false, qreal scale = 1.0) const;
    // Measures of the unscaled font.
    const QFontMetricsF &metrics(TextStyle style, bool semibold = false) const;
    // The height of one line of `style`.
    qreal lineHeight(TextStyle style) const { return metrics(style).height(); }
    // The edge of a symbol that stands in a line of `style`.
    qreal symbolSize(TextStyle style) const;

    QColor primary(qreal opacity = 1.0) const;
    QColor secondary() const { return primary(0.55); }
    QColor tertiaryFill() const { return primary(0.08); }
    QColor quaternaryFill() const { return primary(0.05); }
    QColor accent(qreal opacity = 1.0) const;
    // The opaque colour behind the widget's content: the window colour under the tertiary fill.
    QColor background() const;
    bool isDark() const;

    // The symbol `name` of the desktop's catalogue, drawn in `colour` at `size` points for a
    // device pixel ratio; a null image when the catalogue has no such symbol. The process keeps
    // the last `symbolCacheLimit` drawings.
    QImage symbol(const QString &name, const QColor &colour, qreal size, qreal ratio) const;

    // How many drawn symbols the process keeps at most, and how many it keeps now.
    static constexpr int symbolCacheLimit = 512;
    static qsizetype cachedSymbols();

private:
    static constexpr int styleCount = 7;

    QPalette m_palette;
    QFont m_body;
    std::vector<QFont> m_fonts;           // regular then semibold, per style
    std::vector<QFontMetricsF> m_metrics; // of m_fonts
};
