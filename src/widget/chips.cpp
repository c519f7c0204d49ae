#include "widget/chips.h"

#include "widget/rowfit.h"
#include "widget/widgetscene.h"
#include "widget/widgettext.h"

using WidgetText::tr;

namespace {

constexpr qreal padX = 8;
constexpr qreal padY = 4;
constexpr qreal labelSpacing = 4;
constexpr qreal spacing = 6;

qreal contentHeight(const WidgetStyle &style)
{
    return std::ceil(std::max(style.metrics(TextStyle::Caption2, true).height(),
                              style.symbolSize(TextStyle::Caption2)));
}

// One chip's capsule with its symbol and, when `text` is not empty, its text.
void capsule(WidgetScene &scene, const QRectF &rect, const QString &symbol, const QString &text,
             bool semibold, const QColor &fill)
{
    const WidgetStyle &style = scene.style();
    const qreal edge = style.symbolSize(TextStyle::Caption2);
    scene.add(SceneShape{rect, rect.height() / 2, fill});
    const QRectF inner = rect.adjusted(padX, padY, -padX, -padY);
    scene.add(SceneSymbol{QRectF(inner.left(), inner.center().y() - edge / 2, edge, edge), symbol,
                          style.primary()});
    if (!text.isEmpty()) {
        scene.add(
            SceneText{QRectF(inner.left() + edge + labelSpacing, inner.top(),
                             inner.right() - inner.left() - edge - labelSpacing, inner.height()),
                      text, TextStyle::Caption2, semibold, style.primary()});
    }
}

} // namespace

QString MoreChip::title() const
{
    return tr("+%1").arg(info.count);
}

QString MoreChip::accessibilityLabel() const
{
    return tr("Alle anzeigen, %1 weitere").arg(info.count);
}

QSizeF MoreChip::size(const WidgetStyle &style) const
{
    const qreal text = style.metrics(TextStyle::Caption2, true).horizontalAdvance(title());
    return QSizeF(
        std::ceil(padX + style.symbolSize(TextStyle::Caption2) + labelSpacing + text + padX),
        FilterBar::height(style));
}

void MoreChip::draw(WidgetScene &scene, const QPointF &at) const
{
    const QRectF rect(at, size(scene.style()));
    capsule(scene, rect, QStringLiteral("ellipsis.circle"), title(), true,
            scene.style().primary(0.08));
    scene.addHotspot({WidgetHotspot::Role::More, QString(), rect, info.url, accessibilityLabel(),
                      accessibilityLabel()});
}

bool FilterBar::isCompact() const
{
    return chips.size() + (more ? 1 : 0) >= 4;
}

bool FilterBar::showsName(const FilterChip &chip, bool compact)
{
    return chip.isActive || !compact;
}

QString FilterBar::accessibilityLabel(const FilterChip &chip)
{
    return (chip.isActive ? tr("%1, aktiv") : tr("Filter %1")).arg(chip.name);
}

QColor FilterBar::fill(const FilterChip &chip, const WidgetStyle &style)
{
    return chip.isActive ? style.accent(0.35) : style.primary(0.08);
}

qreal FilterBar::height(const WidgetStyle &style)
{
    return contentHeight(style) + 2 * padY;
}

void FilterBar::draw(WidgetScene &scene, const QRectF &rect) const
{
    const WidgetStyle &style = scene.style();
    const bool compact = isCompact();
    const qreal edge = style.symbolSize(TextStyle::Caption2);
    const qreal chipHeight = height(style);

    qreal fixed = 0;
    QList<RowFit::Part> names;
    for (const FilterChip &chip : chips) {
        fixed += padX + edge + padX;
        qreal natural = 0;
        if (showsName(chip, compact)) {
            fixed += labelSpacing;
            natural =
                style.metrics(TextStyle::Caption2, chip.isActive).horizontalAdvance(chip.name);
        }
        names.append(RowFit::Part{natural});
    }
    fixed += spacing * std::max<qsizetype>(0, chips.size() - 1);
    qreal moreWidth = 0;
    if (more) {
        moreWidth = MoreChip{*more}.size(style).width();
        fixed += moreWidth + (chips.isEmpty() ? 0 : 2 * spacing);
    }
    const QList<qreal> widths = RowFit::widths(names, rect.width() - fixed);

    qreal x = rect.left();
    for (int i = 0; i < chips.size(); ++i) {
        const FilterChip &chip = chips[i];
        const bool named = showsName(chip, compact);
        const QString shown =
            named ? scene.elided(chip.name, TextStyle::Caption2, chip.isActive, widths[i])
                  : QString();
        const qreal width = padX + edge + (named ? labelSpacing + widths[i] : 0) + padX;
        const QRectF chipRect(x, rect.top(), std::ceil(width), chipHeight);
        capsule(scene, chipRect, chip.symbol, shown, chip.isActive, fill(chip, style));
        // A chip that shows its name whole needs no tooltip; one that shows less does.
        scene.addHotspot({WidgetHotspot::Role::Chip, chip.id, chipRect,
                          SelectGroupFilterIntent{chip.id},
                          shown == chip.name ? QString() : chip.name, accessibilityLabel(chip)});
        x = chipRect.right() + spacing;
    }
    if (more)
        MoreChip{*more}.draw(scene, QPointF(rect.right() - moreWidth, rect.top()));
}
