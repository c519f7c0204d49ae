#pragma once

#include "core/launchitem.h"

#include <QList>

// Writes the widget feed and the entry icons into the shared container.
namespace WidgetSync {

// Writes everything anew from the two lists (store order) and asks the widget host to reload.
// Never fails towards the caller: problems are logged.
void sync(const QList<ItemGroup> &groups, const QList<LaunchItem> &items);

} // namespace WidgetSync
