#pragma once

#include "widget/chips.h"
#include "widget/widgetfamily.h"
#include "widget/zandritentry.h"

#include <QDateTime>
#include <QList>
#include <QRectF>
#include <optional>

class WidgetScene;

// The capacities of one split plan.
struct Layout
{
    int appColumns = 0; // application icons per grid line
    int maxApps = 0;    // most application tiles shown
    int maxRows = 0;    // most row tiles shown

    // The capacity table by family and by which kinds of tiles there are: medium 4/8/0,
    // 2/4/3, 0/0/3; extra large 8/32/0, 4/20/10, 0/0/14; large and any other 4/16/0, 2/10/7,
    // 0/0/7 (applications only, both kinds, no applications).
    static Layout make(WidgetFamily family, bool hasApps, bool hasRows);

    friend bool operator==(const Layout &, const Layout &) = default;
};

// What a split layout shows: the capacities after its reductions, the tiles that fit and how
// many entries are left out.
struct SplitPlan
{
    Layout layout;
    QList<Tile> apps;
    QList<Tile> rows;
    int hidden = 0;
};

// The layout of a flat list of entries: application icons in a grid on the left, the other
// entries as text rows beside it, the filter bar above, the status bar at the bottom and a
// "+N" chip for what does not fit.
struct SplitLayout
{
    QList<Tile> tiles; // at most the family's cap
    WidgetFamily family = WidgetFamily::Medium;
    std::optional<SystemSnapshot> footer; // the status bar's data; absent: no status bar
    QList<FilterChip> chips;              // empty: no filter bar
    int total = 0;                        // entries before the family's cap
    QString moreTarget;                   // the group the more chip opens; empty for all

    // One attempt, with or without a line kept free for the more chip.
    SplitPlan distribute(bool reserve) const;
    // The first attempt, or, when it leaves entries out and there is no filter bar, the attempt
    // that keeps a line for the more chip.
    SplitPlan plan() const;
    // The more chip of a plan that leaves entries out.
    std::optional<MoreInfo> more(const SplitPlan &plan) const;
    // `plan` within `room` points of height for the tiles, with text rows `rowHeight` high:
    // the lines of icons and of rows that do not fit are left out and counted as hidden.
    SplitPlan fitted(const SplitPlan &plan, qreal room, qreal rowHeight) const;

    // Draws the layout into `content` (the widget less its margins).
    void draw(WidgetScene &scene, const QRectF &content, const QDateTime &now) const;
};
