#include "core/widgetsync.h"

namespace WidgetSync {

void sync(const QList<ItemGroup> &, const QList<LaunchItem> &)
{
}

} // namespace WidgetSync
