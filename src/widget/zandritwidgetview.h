#pragma once

#include "widget/widgetfamily.h"
#include "widget/widgetscene.h"
#include "widget/zandritentry.h"

// The whole widget for one timeline entry: the empty state, the small widget's single tile, the
// sectioned layout or the split layout, on the widget's background.
struct ZandritWidgetView
{
    enum class Content { Empty, Small, Sectioned, Split };

    WidgetFamily family = WidgetFamily::Large;
    ZandritEntry entry;

    // What the widget shows, in this order of choice: no tiles, the empty state; a small
    // widget, its single tile; a sectioned entry, the group cards; otherwise the split layout.
    Content content() const;

    // Lays the widget out and records what it paints, at the family's size in points.
    WidgetScene scene(const WidgetStyle &style) const;

    // "Keine Einträge.\nZandrit öffnen und anlegen."
    static QString emptyText();

    // What of `entry` a drawing of any size can use, for a window to keep between drawings: it
    // draws exactly as `entry` does. Groups without a tile go (the first group of each id that
    // a tile names stays), and the collapsed ids with them; of many chips the first that any
    // bar has room for and the active one stay; texts keep what a line can show of them.
    static ZandritEntry drawable(const ZandritEntry &entry);
};
