#include "widget/zandritwidget.h"

#include <QCoreApplication>

namespace ZandritWidget {

QString displayName()
{
    return QCoreApplication::translate("Zandrit", "Zandrit");
}

QString description()
{
    return QCoreApplication::translate(
        "Zandrit", "Zeigt ausgewählte Einträge oder eine Gruppe zum direkten Starten.");
}

QList<WidgetFamily> supportedFamilies()
{
    return {std::begin(WidgetFamilies::all), std::end(WidgetFamilies::all)};
}

} // namespace ZandritWidget
