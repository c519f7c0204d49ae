#pragma once

#include "shared/widgetdata.h"

// The application's feed as the widget sees it.
namespace WidgetFeed {

// "widget-data.json" from the container, read and decoded anew at every call. An empty feed
// (no groups, no items, no status, both display flags absent) when there is no container, the
// file cannot be read or the document does not decode. Nothing is reported.
WidgetData read();

} // namespace WidgetFeed
