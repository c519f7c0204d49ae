#pragma once

#include "widget/chips.h"
#include "widget/sectionplanner.h"
#include "widget/widgetfamily.h"
#include "widget/zandritentry.h"

#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QSet>
#include <optional>

class WidgetScene;
class WidgetStyle;

// What a sectioned layout shows: its cards and how many entries get no place.
struct SectionedPlan
{
    QList<SectionPlan> sections;
    int hidden = 0;
};

// The layout of a large or extra-large widget whose entries are grouped: one card per group,
// collapsible, in one column (large) or two (extra large), with the filter bar above, a "+N"
// chip for what does not fit and the status bar at the bottom.
struct SectionedLayout
{
    QList<Tile> tiles;
    QList<WidgetGroup> groups;
    WidgetFamily family = WidgetFamily::Large;
    std::optional<SystemSnapshot> footer; // the status bar's data; absent: no status bar
    QList<FilterChip> chips;              // empty: no filter bar
    int total = 0;                        // entries before the family's cap
    QString moreTarget;                   // the group the more chip opens; empty for all
    QSet<QString> collapsed;

    // One planning attempt; `reserve` keeps a line of chips free for the more chip. The tiles
    // of a collapsed card count as shown.
    SectionedPlan distribute(bool reserve) const;
    // The first attempt, or, when it leaves entries out and there are no chips, the attempt
    // with the reserved line.
    SectionedPlan plan() const;
    // The more chip of a plan that leaves entries out.
    std::optional<MoreInfo> more(const SectionedPlan &plan) const;

    // `plan` within `room` points of height for the cards of each column, at the text sizes of
    // `style`: the lines of tiles that do not fit are left out, with every card after them in
    // their column, and counted as hidden.
    SectionedPlan fitted(const SectionedPlan &plan, qreal room, const WidgetStyle &style) const;

    // Draws the layout into `content` (the widget less its margins).
    void draw(WidgetScene &scene, const QRectF &content, const QDateTime &now) const;
    // The height of one card.
    static qreal cardHeight(const SectionPlan &plan, WidgetFamily family, const WidgetStyle &style);
};
