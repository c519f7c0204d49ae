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

// The height of one line of the segment's tiles, and the gap between two lines.
qreal lineHeight(const Segment &segment, const WidgetStyle &style)
{
    return segment.isApps ? AppIcon::size : RowTile::height(style);
}

qreal lineGap(const Segment &segment)
{
    return segment.isApps ? cardStack : rowSpacing;
}

int perLine(const Segment &segment, WidgetFamily family)
{
    return segment.isApps ? SectionPlanner::iconsPerRow(family)
                          : SectionPlanner::rowsPerLine(family);
}

qreal segmentHeight(const Segment &segment, WidgetFamily family, const WidgetStyle &style)
{
    const int count = lines(segment.tiles.size(), perLine(segment, family));
    return count * lineHeight(segment, style) + (count - 1) * lineGap(segment);
}

void drawCard(WidgetScene &scene, const SectionPlan &plan, WidgetFamily family, const QRectF &rect)
{
    const WidgetStyle &style = scene.style();
    scene.add(SceneShape{rect, 12, style.primary(0.04)});
    const QRectF inner = rect.adjusted(cardPadding, cardPadding, -cardPadding, -cardPadding);
    const qreal headerHeight = CollapsibleHeader::height(style);
    const qreal rowHeight = RowTile::height(style);
    qreal y = inner.top();
    if (plan.group) {
        CollapsibleHeader{*plan.group, plan.collapsedCount}.draw(
            scene, QRectF(inner.left(), y, inner.width(), headerHeight));
        y += headerHeight + cardStack;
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
                                  y + (i / columns) * (rowHeight + rowSpacing), width,
                                  rowHeight));
            }
        }
        y += segmentHeight(segment, family, style) + cardStack;
    }
    // The border lies over the card and takes no clicks.
    scene.add(SceneShape{rect, 12, Qt::transparent, style.primary(0.18), 1});
}

// The tiles a card shows: those of its segments and, collapsed, those it holds folded.
qsizetype shownBy(const SectionPlan &plan)
{
    qsizetype shown = plan.collapsedCount.value_or(0);
    for (const Segment &segment : plan.segments)
        shown += segment.tiles.size();
    return shown;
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
    for (const SectionPlan &section : result.sections)
        shown += shownBy(section);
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

qreal SectionedLayout::cardHeight(const SectionPlan &plan, WidgetFamily family,
                                  const WidgetStyle &style)
{
    qreal height = 2 * cardPadding + (plan.group ? CollapsibleHeader::height(style) : 0);
    for (const Segment &segment : plan.segments)
        height += cardStack + segmentHeight(segment, family, style);
    return height;
}

SectionedPlan SectionedLayout::fitted(const SectionedPlan &plan, qreal room,
                                      const WidgetStyle &style) const
{
    SectionedPlan fit;
    const qsizetype all = std::max<qsizetype>(total, tiles.size());
    qsizetype shown = 0;
    QList<qreal> used(SectionPlanner::columns(family), 0);
    QList<bool> full(SectionPlanner::columns(family), false);
    for (const SectionPlan &section : plan.sections) {
        const int column = section.column;
        if (column < 0 || column >= used.size() || full[column])
            continue;
        qreal y = used[column] + (used[column] > 0 ? cardSpacing : 0);
        const qreal opened = y + 2 * cardPadding + (section.group ? CollapsibleHeader::height(style) : 0);
        SectionPlan kept = section;
        kept.segments.clear();
        qreal height = opened;
        bool cut = opened > room;
        for (const Segment &segment : section.segments) {
            if (cut)
                break;
            const int each = perLine(segment, family);
            const int count = lines(segment.tiles.size(), each);
            Segment part = segment;
            part.tiles.clear();
            qreal bottom = height + cardStack;
            for (int line = 0; line < count; ++line) {
                const qreal next = bottom + (line > 0 ? lineGap(segment) : 0)
                                   + lineHeight(segment, style);
                if (next > room) {
                    cut = true;
                    break;
                }
                bottom = next;
                part.tiles += segment.tiles.mid(line * each, each);
            }
            if (part.tiles.isEmpty())
                break;
            kept.segments.append(part);
            height = bottom;
        }
        // A card that keeps none of its tiles is left out, as is everything after it in its
        // column; a collapsed card has its header only.
        const bool empty = !section.collapsedCount && kept.segments.isEmpty();
        if (opened > room || empty) {
            full[column] = true;
            continue;
        }
        fit.sections.append(kept);
        shown += shownBy(kept);
        used[column] = height;
        if (cut)
            full[column] = true;
    }
    fit.hidden = int(std::max<qsizetype>(0, all - shown));
    return fit;
}

void SectionedLayout::draw(WidgetScene &scene, const QRectF &content, const QDateTime &now) const
{
    const WidgetStyle &style = scene.style();
    const SectionedPlan first = plan();

    // The plan's cards at the desktop's text sizes: what would reach the status bar or the more
    // chip's row is left out and counted for the more chip.
    qreal top = content.top() + (chips.isEmpty() ? 0 : FilterBar::height(style) + spacing);
    qreal bottom = content.bottom();
    if (footer)
        bottom -= SystemBar{*footer}.height(style) + spacing;
    const qreal moreRow = spacing + FilterBar::height(style);
    const bool moreRowFirst = chips.isEmpty() && first.hidden > 0;
    SectionedPlan planned = fitted(first, bottom - top - (moreRowFirst ? moreRow : 0), style);
    if (chips.isEmpty() && !moreRowFirst && planned.hidden > 0)
        planned = fitted(first, bottom - top - moreRow, style);
    const std::optional<MoreInfo> moreInfo = more(planned);
    top = content.top();

    if (!chips.isEmpty()) {
        FilterBar(chips, moreInfo)
            .draw(scene, QRectF(content.left(), top, content.width(), FilterBar::height(style)));
        top += FilterBar::height(style) + spacing;
    }

    const int columns = SectionPlanner::columns(family);
    const qreal width = (content.width() - (columns - 1) * columnGap) / columns;
    qreal cardsBottom = top;
    for (int column = 0; column < columns; ++column) {
        const qreal left = content.left() + column * (width + columnGap);
        qreal y = top;
        bool firstCard = true;
        for (const SectionPlan &section : planned.sections) {
            if (section.column != column)
                continue;
            if (!firstCard)
                y += cardSpacing;
            firstCard = false;
            const qreal height = cardHeight(section, family, style);
            drawCard(scene, section, family, QRectF(left, y, width, height));
            y += height;
        }
        cardsBottom = std::max(cardsBottom, y);
    }

    if (chips.isEmpty() && moreInfo) {
        const MoreChip chip{*moreInfo};
        chip.draw(scene, QPointF(content.right() - chip.size(style).width(),
                                 cardsBottom + (cardsBottom > top ? spacing : 0)));
    }

    if (footer) {
        const SystemBar bar{*footer};
        const qreal height = bar.height(style);
        bar.draw(scene, QRectF(content.left(), content.bottom() - height, content.width(), height),
                 now);
    }
}
