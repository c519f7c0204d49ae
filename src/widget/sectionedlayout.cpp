#include "widget/sectionedlayout.h"

#include "shared/widgetshared.h"
#include "widget/headers.h"
#include "widget/systembar.h"
#include "widget/tiles.h"
#include "widget/widgetscene.h"

namespace {

constexpr qreal spacing = 8;
constexpr qreal columnGap = 16;
constexpr qreal cardSpacing = 8;
constexpr qreal cardPadding = 8;
constexpr qreal cardStack = 4;
constexpr qreal iconSpacing = 10;
constexpr qreal rowSpacing = 6;
constexpr qreal rowColumns = 8;

int lines(qsizetype count, int perLine)
{
    return int((count + perLine - 1) / perLine);
}

qreal segmentHeight(const Segment &segment, WidgetFamily family)
{
    if (segment.isApps) {
        const int count = lines(segment.tiles.size(), SectionPlanner::iconsPerRow(family));
        return count * AppIcon::size + (count - 1) * cardStack;
    }
    const int count = lines(segment.tiles.size(), SectionPlanner::rowsPerLine(family));
    return count * RowTile::height + (count - 1) * rowSpacing;
}

void drawCard(WidgetScene &scene, const SectionPlan &plan, WidgetFamily family, const QRectF &rect)
{
    const WidgetStyle &style = scene.style();
    scene.add(SceneShape{rect, 12, style.primary(0.04)});
    const QRectF inner = rect.adjusted(cardPadding, cardPadding, -cardPadding, -cardPadding);
    qreal y = inner.top();
    if (plan.group) {
        CollapsibleHeader{*plan.group, plan.collapsedCount}.draw(
            scene, QRectF(inner.left(), y, inner.width(), CollapsibleHeader::height));
        y += CollapsibleHeader::height + cardStack;
    }
    for (const Segment &segment : plan.segments) {
        if (segment.isApps) {
            const int perRow = SectionPlanner::iconsPerRow(family);
            for (int i = 0; i < segment.tiles.size(); ++i) {
                const int line = i / perRow;
                AppIcon{segment.tiles[i]}.draw(
                    scene, QPointF(inner.left() + (i % perRow) * (AppIcon::size + iconSpacing),
                                   y + line * (AppIcon::size + cardStack)));
            }
        } else {
            const int columns = SectionPlanner::rowsPerLine(family);
            const qreal width = (inner.width() - (columns - 1) * rowColumns) / columns;
            for (int i = 0; i < segment.tiles.size(); ++i) {
                RowTile{segment.tiles[i]}.draw(
                    scene, QRectF(inner.left() + (i % columns) * (width + rowColumns),
                                  y + (i / columns) * (RowTile::height + rowSpacing), width,
                                  RowTile::height));
            }
        }
        y += segmentHeight(segment, family) + cardStack;
    }
    // The border lies over the card and takes no clicks.
    scene.add(SceneShape{rect, 12, Qt::transparent, style.primary(0.18), 1});
}

} // namespace

SectionedPlan SectionedLayout::distribute(bool reserve) const
{
    const bool statusRow = footer && footer->status && !footer->status->isEmpty();
    const bool infoRow = footer && (footer->showDisk || footer->showNetwork);
    SectionedPlan result;
    result.sections =
        SectionPlanner::plan(tiles, groups, family, footer.has_value(), reserve || !chips.isEmpty(),
                             collapsed, statusRow, infoRow);
    qsizetype shown = 0;
    for (const SectionPlan &section : result.sections) {
        for (const Segment &segment : section.segments)
            shown += segment.tiles.size();
        shown += section.collapsedCount.value_or(0);
    }
    result.hidden = int(std::max<qsizetype>(0, std::max<qsizetype>(total, tiles.size()) - shown));
    return result;
}

SectionedPlan SectionedLayout::plan() const
{
    SectionedPlan first = distribute(false);
    if (first.hidden >= 1 && chips.isEmpty())
        return distribute(true);
    return first;
}

std::optional<MoreInfo> SectionedLayout::more(const SectionedPlan &plan) const
{
    if (plan.hidden < 1)
        return std::nullopt;
    return MoreInfo{plan.hidden, WidgetShared::allURL(moreTarget)};
}

qreal SectionedLayout::cardHeight(const SectionPlan &plan, WidgetFamily family)
{
    qreal height = 2 * cardPadding + (plan.group ? CollapsibleHeader::height : 0);
    for (const Segment &segment : plan.segments)
        height += cardStack + segmentHeight(segment, family);
    return height;
}

void SectionedLayout::draw(WidgetScene &scene, const QRectF &content, const QDateTime &now) const
{
    const WidgetStyle &style = scene.style();
    const SectionedPlan planned = plan();
    const std::optional<MoreInfo> moreInfo = more(planned);
    qreal top = content.top();

    if (!chips.isEmpty()) {
        FilterBar(chips, moreInfo)
            .draw(scene, QRectF(content.left(), top, content.width(), FilterBar::height(style)));
        top += FilterBar::height(style) + spacing;
    }

    const int columns = SectionPlanner::columns(family);
    const qreal width = (content.width() - (columns - 1) * columnGap) / columns;
    qreal bottom = top;
    for (int column = 0; column < columns; ++column) {
        const qreal left = content.left() + column * (width + columnGap);
        qreal y = top;
        bool first = true;
        for (const SectionPlan &section : planned.sections) {
            if (section.column != column)
                continue;
            if (!first)
                y += cardSpacing;
            first = false;
            const qreal height = cardHeight(section, family);
            drawCard(scene, section, family, QRectF(left, y, width, height));
            y += height;
        }
        bottom = std::max(bottom, y);
    }

    if (chips.isEmpty() && moreInfo) {
        const MoreChip chip{*moreInfo};
        chip.draw(scene, QPointF(content.right() - chip.size(style).width(),
                                 bottom + (bottom > top ? spacing : 0)));
    }

    if (footer) {
        const SystemBar bar{*footer};
        const qreal height = bar.height(style);
        bar.draw(scene, QRectF(content.left(), content.bottom() - height, content.width(), height),
                 now);
    }
}
