#pragma once

#include "widget/itemquery.h"
#include "widget/widgetfamily.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

// The title and description under which an intent parameter is edited.
struct IntentParameter
{
    QString title;
    QString description; // empty when the parameter has none
};

// The configuration of one placed widget.
struct SelectItemsIntent
{
    std::optional<QList<ItemEntity>> items; // the chosen entries; absent counts as none
    bool showAll = false;                   // on: the chosen entries are ignored
    bool showSystemBar = true;              // off: no system bar; small widgets never show one

    // "Einträge".
    static QString title();
    // "Einträge", without description.
    static IntentParameter itemsParameter();
    // "Auswahl zurücksetzen (alles zeigen)" with its description.
    static IntentParameter showAllParameter();
    // "Systemleiste" with its description.
    static IntentParameter showSystemBarParameter();
    // How many entries may be chosen for the family: 1, 7, 17, 40.
    static int itemsLimit(WidgetFamily family);

    // The ids the widget shows: none while `showAll` is on, else the id of every chosen entity.
    QStringList chosenIds() const;

    friend bool operator==(const SelectItemsIntent &, const SelectItemsIntent &) = default;
};

// Run by a filter chip: makes `groupID` the group filter of every placed widget.
struct SelectGroupFilterIntent
{
    QString groupID; // empty for all groups

    // "Gruppe filtern".
    static QString title();
    // "Gruppe", without description.
    static IntentParameter groupIDParameter();
    // Not offered anywhere but in the widget.
    static constexpr bool isDiscoverable = false;

    // Stores `groupID` as the filter; a failed write is ignored.
    void perform() const;

    friend bool operator==(const SelectGroupFilterIntent &,
                           const SelectGroupFilterIntent &) = default;
};

// Run by a group header: collapses the group in every placed widget, or expands it.
struct ToggleGroupCollapseIntent
{
    QString groupID;

    // "Gruppe ein- oder ausklappen".
    static QString title();
    // "Gruppe", without description.
    static IntentParameter groupIDParameter();
    // Not offered anywhere but in the widget.
    static constexpr bool isDiscoverable = false;

    // Adds `groupID` to the collapsed groups or removes it; a failed write is ignored.
    void perform() const;

    friend bool operator==(const ToggleGroupCollapseIntent &,
                           const ToggleGroupCollapseIntent &) = default;
};

// What a chip or a group header runs when it is clicked.
using InteractiveIntent = std::variant<SelectGroupFilterIntent, ToggleGroupCollapseIntent>;
