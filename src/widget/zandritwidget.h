#pragma once

#include "shared/widgethostbus.h"
#include "widget/widgetfamily.h"

#include <QList>
#include <QString>

// The one widget the host offers.
namespace ZandritWidget {

// The kind whose timelines the application asks to reload.
inline constexpr QLatin1String kind = WidgetHostBus::widgetKind;

// "Zandrit".
QString displayName();
// "Zeigt ausgewählte Einträge oder eine Gruppe zum direkten Starten."
QString description();

// Small, medium, large and extra large, in this order.
QList<WidgetFamily> supportedFamilies();

} // namespace ZandritWidget
