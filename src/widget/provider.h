#pragma once

#include "widget/intents.h"
#include "widget/widgetfeed.h"
#include "widget/widgetfamily.h"
#include "widget/zandritentry.h"

#include <QDateTime>
#include <QList>
#include <chrono>

// What the host draws for a widget and when it asks again.
struct Timeline
{
    QList<ZandritEntry> entries;
    QDateTime reloadAfter; // ask for a new timeline at this moment
};

// Builds the entries of a placed widget from the feed, the view-state files, the widget's
// configuration and the machine's free space and address. It keeps nothing between calls: the
// feed is the current one of WidgetFeed (decoded once per version of the file), the view-state
// files are read anew at every call. It never fails and reports nothing.
class Provider
{
public:
    // How long a timeline stands before the host asks again.
    static constexpr std::chrono::seconds reloadInterval{900};

    // Four sample tiles "Eintrag 1" to "Eintrag 4" and nothing else; reads no file.
    ZandritEntry placeholder() const;

    // The entry for the configuration and family.
    ZandritEntry snapshot(const SelectItemsIntent &configuration, WidgetFamily family) const;

    // One entry, as `snapshot` builds it, to be replaced `reloadInterval` after now.
    Timeline timeline(const SelectItemsIntent &configuration, WidgetFamily family) const;
    // The same from a feed the caller holds (one for all the widgets it draws at once).
    Timeline timeline(const SelectItemsIntent &configuration, WidgetFamily family,
                      const WidgetFeed::Feed &feed) const;

private:
    ZandritEntry entry(const SelectItemsIntent &configuration, WidgetFamily family,
                       const WidgetFeed::Feed &feed) const;
};
