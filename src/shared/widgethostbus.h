#pragma once

#include "buildsettings.h"

#include <QLatin1String>
#include <QString>

// How the application reaches the widget host on the session bus. The host owns the service
// name; the application's feed writer calls `ReloadTimelines` after each feed write. When no
// host owns the name, a call simply finds no one.
namespace WidgetHostBus {

// The widget kind the application reloads; reloading any other kind does nothing.
inline constexpr QLatin1String widgetKind("ZandritWidget");

// The method that rebuilds every timeline of the kind given as its one string argument.
inline constexpr QLatin1String reloadTimelinesMethod("ReloadTimelines");

// The application id followed by ".WidgetHost", e.g. "de.zandrit.Zandrit.WidgetHost".
inline QString serviceName()
{
    return QString::fromLatin1(BuildSettings::appId) + QLatin1String(".WidgetHost");
}

// The same text as the service name.
inline QString interfaceName()
{
    return serviceName();
}

// The application id with its dots as slashes, below "/" and followed by "/WidgetHost",
// e.g. "/de/zandrit/Zandrit/WidgetHost".
inline QString objectPath()
{
    return QLatin1Char('/') + QString::fromLatin1(BuildSettings::appId).replace(u'.', u'/')
           + QLatin1String("/WidgetHost");
}

} // namespace WidgetHostBus
