#include "widget/splitlayout.h"

#include "shared/widgetshared.h"
#include "widget/systembar.h"
#include "widget/tiles.h"
#include "widget/widgetscene.h"

namespace {

constexpr qreal spacing = 10;
constexpr qreal gridSpacing = 10;
constexpr qreal columnGap = 12;
constexpr qreal rowSpacing = 6;
constexpr qreal rowColumns = 8;
constexpr qreal defaultColumnSpacing = 8;

// Lays text rows out in `columns` flexible columns from the top of `rect`; returns the height.
qreal drawRows(WidgetScene &scene, const QList<Tile> &rows, int columns, const QRectF &rect)
{
    const qreal height = RowTile::height(scene.style());
    const qreal width = (rect.width() - (columns - 1) * rowColumns) / columns;
    for (int i = 0; i < rows.size(); ++i) {
        const int line = i / columns;
        const int column = i % columns;
        RowTile{rows[i]}.draw(scene, QRectF(rect.left() + column * (width + rowColumns),
                                            rect.top() + line * (height + rowSpacing), width,
                                            height));
    }
    const qsizetype lines = (rows.size() + columns - 1) / columns;
    return lines > 0 ? lines * height + (lines - 1) * rowSpacing : 0;
}

// How many lines of `height`, `gap` apart, fit into `room`.
qsizetype linesIn(qreal room, qreal height, qreal gap)
{
    return room < height ? 0 : qsizetype(std::floor((room + gap) / (height + gap)));
}

} // namespace

Layout Layout::make(WidgetFamily family, bool hasApps, bool hasRows)
{
    switch (family) {
    case WidgetFamily::Medium:
        if (!hasApps)
            return {0, 0, 3};
        return hasRows ? Layout{2, 4, 3} : Layout{4, 8, 0};
    case WidgetFamily::ExtraLarge:
        if (!hasApps)
            return {0, 0, 14};
        return hasRows ? Layout{4, 20, 10} : Layout{8, 32, 0};
    case WidgetFamily::Small:
    case WidgetFamily::Large: break;
    }
    if (!hasApps)
        return {0, 0, 7};
    return hasRows ? Layout{2, 10, 7} : Layout{4, 16, 0};
}

SplitPlan SplitLayout::distribute(bool reserve) const
{
    QList<Tile> apps;
    QList<Tile> rows;
    for (const Tile &tile : tiles)
        (tile.isApp ? apps : rows).append(tile);
    Layout layout = Layout::make(family, !apps.isEmpty(), !rows.isEmpty());
    const bool extraLine = reserve || !chips.isEmpty();
    const bool hasFooter = footer.has_value();
    const bool statusRow = hasFooter && SystemBar{*footer}.showsStatusRow();

    if (family == WidgetFamily::Medium) {
        if (hasFooter)
            layout.maxRows = std::min(layout.maxRows, 2);
        if (extraLine) {
            layout.maxRows = std::min(layout.maxRows, hasFooter ? 1 : 2);
            layout.maxApps = std::min(layout.maxApps, layout.appColumns);
        }
    } else {
        const int rowStep = family == WidgetFamily::ExtraLarge ? 2 : 1;
        const int lines = (hasFooter ? 1 : 0) + (extraLine ? 1 : 0);
        for (int i = 0; i < lines; ++i) {
            layout.maxApps = std::max(0, layout.maxApps - layout.appColumns);
            layout.maxRows = std::max(0, layout.maxRows - rowStep);
        }
        if (statusRow)
            layout.maxRows = std::max(0, layout.maxRows - rowStep);
    }

    SplitPlan plan{layout, apps.mid(0, layout.maxApps), rows.mid(0, layout.maxRows), 0};
    const qsizetype all = std::max<qsizetype>(total, tiles.size());
    plan.hidden = int(std::max<qsizetype>(0, all - plan.apps.size() - plan.rows.size()));
    return plan;
}

SplitPlan SplitLayout::plan() const
{
    SplitPlan first = distribute(false);
    if (first.hidden >= 1 && chips.isEmpty())
        return distribute(true);
    return first;
}

std::optional<MoreInfo> SplitLayout::more(const SplitPlan &plan) const
{
    if (plan.hidden < 1)
        return std::nullopt;
    return MoreInfo{plan.hidden, WidgetShared::allURL(moreTarget)};
}

SplitPlan SplitLayout::fitted(const SplitPlan &plan, qreal room, qreal rowHeight) const
{
    SplitPlan fit = plan;
    const int rowsPerLine = family == WidgetFamily::ExtraLarge ? 2 : 1;
    fit.rows = plan.rows.first(
        std::min(plan.rows.size(), linesIn(room, rowHeight, rowSpacing) * rowsPerLine));
    const qsizetype columns =
        fit.rows.isEmpty() ? std::max(1, plan.layout.appColumns)
        : plan.layout.appColumns < 1
            ? 1
            : std::min<qsizetype>(plan.apps.size(), plan.layout.appColumns);
    fit.apps = plan.apps.first(std::min(
        plan.apps.size(), linesIn(room, AppIcon::size, gridSpacing) * std::max<qsizetype>(1, columns)));
    fit.hidden = int(plan.hidden + (plan.apps.size() - fit.apps.size())
                     + (plan.rows.size() - fit.rows.size()));
    return fit;
}

void SplitLayout::draw(WidgetScene &scene, const QRectF &content, const QDateTime &now) const
{
    const WidgetStyle &style = scene.style();

    // The plan's tiles at the desktop's text sizes: lines that would reach the status bar or
    // the more chip's row are left out and counted for the more chip.
    const qreal top = content.top() + (chips.isEmpty() ? 0 : FilterBar::height(style) + spacing);
    qreal bottom = content.bottom();
    if (footer)
        bottom -= SystemBar{*footer}.height(style) + spacing;
    const qreal moreRow = spacing + FilterBar::height(style);
    const SplitPlan first = plan();
    const bool moreRowFirst = chips.isEmpty() && first.hidden > 0;
    const qreal rowHeight = RowTile::height(style);
    SplitPlan planned = fitted(first, bottom - top - (moreRowFirst ? moreRow : 0), rowHeight);
    if (chips.isEmpty() && !moreRowFirst && planned.hidden > 0)
        planned = fitted(first, bottom - top - moreRow, rowHeight);
    const std::optional<MoreInfo> moreInfo = more(planned);
    qreal y = content.top();

    if (!chips.isEmpty()) {
        FilterBar bar(chips, moreInfo);
        bar.draw(scene, QRectF(content.left(), y, content.width(), FilterBar::height(style)));
        y += FilterBar::height(style) + spacing;
    }

    qreal tilesHeight = 0;
    qreal rowsLeft = content.left();
    if (!planned.apps.isEmpty()) {
        const int count = int(planned.apps.size());
        if (planned.rows.isEmpty()) {
            // Flexible columns across the whole width, each icon centred in its column.
            const int columns = std::max(1, planned.layout.appColumns);
            const qreal width = (content.width() - (columns - 1) * defaultColumnSpacing) / columns;
            for (int i = 0; i < count; ++i) {
                const qreal centre =
                    content.left() + (i % columns) * (width + defaultColumnSpacing) + width / 2;
                AppIcon{planned.apps[i]}.draw(
                    scene, QPointF(std::round(centre - AppIcon::size / 2),
                                   y + (i / columns) * (AppIcon::size + gridSpacing)));
            }
            const int lines = (count + columns - 1) / columns;
            tilesHeight = lines * AppIcon::size + (lines - 1) * gridSpacing;
        } else {
            const int columns =
                planned.layout.appColumns < 1 ? 1 : std::min(count, planned.layout.appColumns);
            for (int i = 0; i < count; ++i) {
                AppIcon{planned.apps[i]}.draw(
                    scene, QPointF(content.left() + (i % columns) * (AppIcon::size + gridSpacing),
                                   y + (i / columns) * (AppIcon::size + gridSpacing)));
            }
            const int lines = (count + columns - 1) / columns;
            tilesHeight = lines * AppIcon::size + (lines - 1) * gridSpacing;
            rowsLeft += columns * AppIcon::size + (columns - 1) * gridSpacing + columnGap;
        }
    }
    if (!planned.rows.isEmpty()) {
        const int columns = family == WidgetFamily::ExtraLarge ? 2 : 1;
        tilesHeight =
            std::max(tilesHeight, drawRows(scene, planned.rows, columns,
                                           QRectF(rowsLeft, y, content.right() - rowsLeft, 0)));
    }
    y += tilesHeight;

    if (chips.isEmpty() && moreInfo) {
        const MoreChip chip{*moreInfo};
        y += spacing;
        chip.draw(scene, QPointF(content.right() - chip.size(style).width(), y));
    }

    if (footer) {
        const SystemBar bar{*footer};
        const qreal height = bar.height(style);
        bar.draw(scene, QRectF(content.left(), content.bottom() - height, content.width(), height),
                 now);
    }
}
