#pragma once

#include "widget/zandritentry.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QUrl>
#include <optional>

class WidgetScene;
class WidgetStyle;

// The entries a layout could not show and where to see them all.
struct MoreInfo
{
    int count = 1; // at least 1
    QUrl url;      // the all-entries URL of the layout's more target

    friend bool operator==(const MoreInfo &, const MoreInfo &) = default;
};

// The "+N" chip: opens the application's all-entries panel.
struct MoreChip
{
    MoreInfo info;

    // "+<count>".
    QString title() const;
    // "Alle anzeigen, <count> weitere".
    QString accessibilityLabel() const;
    // The chip's size: the symbol and the title, padded 8 across and 4 down.
    QSizeF size(const WidgetStyle &style) const;
    void draw(WidgetScene &scene, const QPointF &at) const;
};

// The row of group-filter chips, with the more chip at its end when there is one.
struct FilterBar
{
    FilterBar(QList<FilterChip> chips, std::optional<MoreInfo> more)
        : chips(std::move(chips))
        , more(std::move(more))
    {
    }

    QList<FilterChip> chips;
    std::optional<MoreInfo> more;

    // More chips than any bar shows: chips are at least 16 points plus their symbol wide. A list
    // of chips may stop after this many, plus the active chip when it comes later; the bar draws
    // it just as the whole list.
    static constexpr qsizetype mostChips = 64;

    // Compact from four chips on, the more chip counted as one.
    bool isCompact() const;
    // Whether the chip shows its name beside its symbol: always when active, else only in a bar
    // that is not compact.
    static bool showsName(const FilterChip &chip, bool compact);
    // "<name>, aktiv" for the active chip, "Filter <name>" for the others.
    static QString accessibilityLabel(const FilterChip &chip);
    // The fill behind a chip: the accent colour at 35 % when active, the primary at 8 % if not.
    static QColor fill(const FilterChip &chip, const WidgetStyle &style);

    // The height of the bar.
    static qreal height(const WidgetStyle &style);
    // Draws the chips from the left of `rect` and the more chip at its right, nothing outside
    // `rect` and no chip over another. The active chip is always drawn, with its name (the
    // names it shares the room with give way first); the other chips follow in their order while
    // they fit, the rest is left out. Names are shortened when the chips do not fit.
    void draw(WidgetScene &scene, const QRectF &rect) const;
};
