#pragma once

#include "widget/widgetfamily.h"
#include "widget/zandritentry.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// One run of tiles of the same kind inside a card.
struct Segment
{
    int id = 0;          // the segment's position in its card, from 0
    bool isApps = false; // application tiles drawn as lines of icons; else text rows
    QList<Tile> tiles;   // in input order

    friend bool operator==(const Segment &, const Segment &) = default;
};

// One card of the sectioned layout: a group's header and the tiles placed under it in one
// column. A group split over both columns has a card in each.
struct SectionPlan
{
    QString id;                        // "<group id>#<column>"
    std::optional<WidgetGroup> group;  // always set by the planner
    QList<Segment> segments;           // empty for a collapsed group
    int column = 0;                    // 0, or 1 in the extra-large widget
    std::optional<int> collapsedCount; // only for a collapsed group: the tiles it hides

    friend bool operator==(const SectionPlan &, const SectionPlan &) = default;
};

// Decides before anything is drawn which groups get a card, in which column, and which of their
// tiles each card holds, within a height budget per column (points). Whatever does not fit is
// left out; once a card does not fit, every later group is left out too.
namespace SectionPlanner {

// Columns: 1 (large) or 2 (extra large).
int columns(WidgetFamily family);
// Icons per line in an application segment: 5 (large) or 6 (extra large).
int iconsPerRow(WidgetFamily family);
// Text rows per grid line: 1 (large) or 2 (extra large).
int rowsPerLine(WidgetFamily family);

// The height each column starts with: 312 without the system bar; with it 298, less 18 for its
// status row and 18 for its free-space and network line; less 36 for a line of chips.
int budget(bool hasFooter, bool hasBar, bool hasStatusRow, bool hasInfoRow);

// The group that holds the tiles of no given group: id "ungrouped", "Ohne Gruppe",
// symbol "square.stack".
WidgetGroup ungrouped();

// The cards in placement order. A card costs 32 before its first line (8 more when it is not
// the first in its column); a collapsed card costs just that. A new line of icons costs 44, a
// new line of text rows 41.
QList<SectionPlan> plan(const QList<Tile> &tiles, const QList<WidgetGroup> &groups,
                        WidgetFamily family, bool hasFooter, bool hasBar,
                        const QSet<QString> &collapsed, bool hasStatusRow, bool hasInfoRow);

} // namespace SectionPlanner
