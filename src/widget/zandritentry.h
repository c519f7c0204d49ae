#pragma once

#include "shared/widgetdata.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// One feed entry as the widget draws it.
struct Tile
{
    QString id; // the feed entry's id
    QString name;
    bool isApp = false; // drawn as an application icon
    QString subtitle;
    std::optional<QImage> icon; // the entry's icon from the container; absent when none loads
    bool isRunning = false;
    QString branch;
    QString groupID;
    QString gitSummary;

    friend bool operator==(const Tile &, const Tile &) = default;
};

// One chip of the filter bar.
struct FilterChip
{
    QString id; // the group id; empty for the chip that shows all entries
    QString name;
    QString symbol;        // symbol name of the chip
    bool isActive = false; // the chip is the current filter

    friend bool operator==(const FilterChip &, const FilterChip &) = default;
};

// What the system bar shows.
struct SystemSnapshot
{
    std::optional<QString> freeSpace;   // "<size> frei"; absent when the free space is unknown
    std::optional<QString> ip;          // dotted decimal; absent when there is no usable address
    std::optional<WidgetStatus> status; // only for the large and extra-large families
    bool showDisk = true;
    bool showNetwork = true;

    friend bool operator==(const SystemSnapshot &, const SystemSnapshot &) = default;
};

// Everything one rendering of a widget draws.
struct ZandritEntry
{
    QDateTime date;                       // when the entry was built
    QList<Tile> tiles;                    // in source order, at most the family's tile cap
    std::optional<SystemSnapshot> system; // absent when no system bar is shown
    QList<WidgetGroup> groups;            // every feed group, in feed order
    bool sectioned = false;               // group sections instead of the split layout
    QList<FilterChip> chips;              // empty when no filter bar is shown
    int total = 0;                        // source entries before the tile cap
    QString moreTarget;      // the group whose entries "more" opens; empty for all entries
    QSet<QString> collapsed; // collapsed group ids; empty unless sectioned
};
