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
};
