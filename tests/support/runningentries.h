#pragma once

// Application entries and what the widget feed of the current test HOME says of them, for the
// tests of the running-applications monitor.

#include "core/launchitem.h"
#include "support/feedcontainer.h"

#include <QHash>

namespace RunningEntries {

// An application entry named `name` for the application at `path`.
inline LaunchItem application(const QString &name, const QString &path)
{
    LaunchItem item;
    item.name = name;
    item.kind = LaunchKind::Application;
    item.appPath = path;
    return item;
}

// The running flag of each entry of the feed, by name; empty when there is no readable feed.
inline QHash<QString, bool> feedRunning()
{
    QHash<QString, bool> running;
    if (const auto data = FeedContainer::feed()) {
        for (const WidgetItem &item : data->items)
            running.insert(item.name, item.isRunning);
    }
    return running;
}

} // namespace RunningEntries
