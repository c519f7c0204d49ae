#pragma once

#include "shared/widgetdata.h"

#include <QRectF>
#include <QString>
#include <optional>

class WidgetScene;
class WidgetStyle;

// A group's symbol and name, semibold in the caption style.
struct GroupHeader
{
    WidgetGroup group;

    // Draws the header from the left of `rect`, the name shortened to its width; returns
    // whether the name was shortened.
    bool draw(WidgetScene &scene, const QRectF &rect) const;
};

// A group's header that folds the group's card in and out: the header, then, when collapsed,
// the number of hidden entries, and a chevron pointing right (collapsed) or down.
struct CollapsibleHeader
{
    // The height of the header: 16 points, or more when the desktop's font needs it for the
    // name, the count and the symbols.
    static qreal height(const WidgetStyle &style);

    WidgetGroup group;
    std::optional<int> collapsedCount; // present: collapsed, with the entries the card hides

    bool isCollapsed() const { return collapsedCount.has_value(); }
    // The count shown while collapsed; empty while expanded.
    QString countText() const;
    // "chevron.right" while collapsed, "chevron.down" while expanded.
    QString chevron() const;
    // "<name> ausklappen" while collapsed, "<name> einklappen" while expanded.
    QString accessibilityLabel() const;

    // Draws the header across `rect`; the whole row toggles the group.
    void draw(WidgetScene &scene, const QRectF &rect) const;
};
