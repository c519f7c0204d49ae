#include "widget/chips.h"

#include "widget/rowfit.h"
#include "widget/textfit.h"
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

// One chip's capsule with its symbol and, when `shown` is not empty, what is shown of `text`.
void capsule(WidgetScene &scene, const QRectF &rect, const QString &symbol, const QString &shown,
             const QString &text, bool semibold, const QColor &fill)
{
    const WidgetStyle &style = scene.style();
    const qreal edge = style.symbolSize(TextStyle::Caption2);
    scene.add(SceneShape{rect, rect.height() / 2, fill});
    const QRectF inner = rect.adjusted(padX, padY, -padX, -padY);
    scene.add(SceneSymbol{QRectF(inner.left(), inner.center().y() - edge / 2, edge, edge), symbol,
                          style.primary()});
    if (!shown.isEmpty()) {
        scene.addText(QRectF(inner.left() + edge + labelSpacing, inner.top(),
                             inner.right() - inner.left() - edge - labelSpacing, inner.height()),
                      shown, text, TextStyle::Caption2, semibold, style.primary());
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
    capsule(scene, rect, QStringLiteral("ellipsis.circle"), title(), title(), true,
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
    return (chip.isActive ? tr("%1, aktiv") : tr("Filter %1")).arg(TextFit::bounded(chip.name));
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
    const qreal chrome = padX + edge + padX;

    qreal moreWidth = 0;
    qreal room = rect.width();
    if (more) {
        moreWidth = MoreChip{*more}.size(style).width();
        room -= moreWidth + (chips.isEmpty() ? 0 : 2 * spacing);
    }

    // The active chip is always shown, with its name; the others follow in their order as long
    // as they fit, and the first that does not fit ends the bar. Names that are shown may be
    // shortened, down to nothing for an inactive chip.
    const auto active = std::find_if(chips.cbegin(), chips.cend(),
                                     [](const FilterChip &chip) { return chip.isActive; });
    const qsizetype activeIndex = active == chips.cend() ? -1 : active - chips.cbegin();
    const QFontMetricsF &activeMetrics = style.metrics(TextStyle::Caption2, true);
    const auto naturalName = [&](const FilterChip &chip) {
        return std::ceil(scene.textWidth(chip.name, TextStyle::Caption2, chip.isActive));
    };
    const auto smallest = [&](qsizetype i) {
        const FilterChip &chip = chips[i];
        if (!showsName(chip, compact))
            return chrome;
        if (i != activeIndex)
            return chrome + labelSpacing;
        // The active chip's whole name, as long as the chip takes no more than half the bar;
        // a longer name keeps at least a few characters.
        const qreal few = std::ceil(3 * activeMetrics.averageCharWidth()
                                    + activeMetrics.horizontalAdvance(QStringLiteral("…")));
        const qreal half = std::floor(room / 2) - chrome - labelSpacing;
        return chrome + labelSpacing + std::min(naturalName(chip), std::max(few, half));
    };
    QList<qsizetype> shown;
    qreal used = activeIndex >= 0 ? smallest(activeIndex) : 0;
    for (qsizetype i = 0; i < chips.size(); ++i) {
        if (i == activeIndex)
            continue;
        const qreal next = used + (used > 0 ? spacing : 0) + smallest(i);
        if (next > room)
            break;
        used = next;
        shown.append(i);
    }
    if (activeIndex >= 0)
        shown.insert(std::lower_bound(shown.begin(), shown.end(), activeIndex), activeIndex);

    // What is left beside the chips' symbols and spacing goes to the names, the active chip's
    // first.
    qreal fixed = spacing * std::max<qsizetype>(0, shown.size() - 1);
    QList<RowFit::Part> names;
    for (const qsizetype i : shown) {
        const FilterChip &chip = chips[i];
        const bool named = showsName(chip, compact);
        fixed += chrome + (named ? labelSpacing : 0);
        names.append(RowFit::Part{named ? naturalName(chip) : 0, i == activeIndex ? 1 : 0});
    }
    const QList<qreal> widths = RowFit::widths(names, room - fixed);

    qreal x = rect.left();
    for (qsizetype k = 0; k < shown.size(); ++k) {
        const FilterChip &chip = chips[shown[k]];
        const bool named = showsName(chip, compact);
        const qreal nameWidth = std::floor(widths[k]);
        const QString label =
            named ? scene.elided(chip.name, TextStyle::Caption2, chip.isActive, nameWidth)
                  : QString();
        // A name with no room at all leaves the chip as narrow as a symbol-only chip.
        const qreal width = chrome + (label.isEmpty() ? 0 : labelSpacing + nameWidth);
        const QRectF chipRect(x, rect.top(), width, chipHeight);
        capsule(scene, chipRect, chip.symbol, label, chip.name, chip.isActive, fill(chip, style));
        // A chip that shows its name whole needs no tooltip; one that shows less does.
        scene.addHotspot({WidgetHotspot::Role::Chip, chip.id, chipRect,
                          SelectGroupFilterIntent{chip.id},
                          label == chip.name ? QString() : TextFit::bounded(chip.name),
                          accessibilityLabel(chip)});
        x = chipRect.right() + spacing;
    }
    if (more)
        MoreChip{*more}.draw(scene, QPointF(rect.right() - moreWidth, rect.top()));
}
