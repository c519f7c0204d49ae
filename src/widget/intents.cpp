#include "widget/intents.h"

#include "shared/widgetshared.h"

#include <QCoreApplication>

namespace {

QString text(const char *source)
{
    return QCoreApplication::translate("Zandrit", source);
}

} // namespace

QString SelectItemsIntent::title()
{
    return text("Einträge");
}

IntentParameter SelectItemsIntent::itemsParameter()
{
    return {text("Einträge"), QString()};
}

IntentParameter SelectItemsIntent::showAllParameter()
{
    return {text("Auswahl zurücksetzen (alles zeigen)"),
            text("Ein gesetztes Feld lässt sich im System-Dialog nicht immer leeren. Mit diesem "
                 "Schalter zeigt das Widget wieder alles.")};
}

IntentParameter SelectItemsIntent::showSystemBarParameter()
{
    return {text("Systemleiste"),
            text("Freier Speicher und IP-Adresse mit Schnellzugriff (nicht bei klein).")};
}

int SelectItemsIntent::itemsLimit(WidgetFamily family)
{
    return WidgetFamilies::tileCap(family);
}

QStringList SelectItemsIntent::chosenIds() const
{
    QStringList ids;
    if (showAll || !items)
        return ids;
    for (const ItemEntity &entity : *items)
        ids.append(entity.id);
    return ids;
}

QString SelectGroupFilterIntent::title()
{
    return text("Gruppe filtern");
}

IntentParameter SelectGroupFilterIntent::groupIDParameter()
{
    return {text("Gruppe"), QString()};
}

void SelectGroupFilterIntent::perform() const
{
    WidgetShared::saveFilter(groupID);
}

QString ToggleGroupCollapseIntent::title()
{
    return text("Gruppe ein- oder ausklappen");
}

IntentParameter ToggleGroupCollapseIntent::groupIDParameter()
{
    return {text("Gruppe"), QString()};
}

void ToggleGroupCollapseIntent::perform() const
{
    WidgetShared::toggleCollapsed(groupID);
}
