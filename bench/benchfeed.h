#pragma once

// The widget feed the benchmarks read.

#include "support/widgetcontainer.h"

namespace BenchFeed {

// A feed of `count` entries ("E-1" …, named "Eintrag 1" …) in ten groups "G0" … "G9" (named
// "Gruppe 0" …, symbol "folder"): entry i (from 0) in group "G<i % 10>", with the subtitle
// "~/dev/project-<i>". No icons, no status.
inline WidgetData make(int count)
{
    WidgetData feed;
    for (int g = 0; g < 10; ++g)
        feed.groups.append(FeedBuilder::group(QStringLiteral("G%1").arg(g),
                                              QStringLiteral("Gruppe %1").arg(g),
                                              QStringLiteral("folder")));
    feed.items = FeedBuilder::numberedItems(QStringLiteral("E"), count);
    for (int i = 0; i < feed.items.size(); ++i) {
        feed.items[i].groupID = QStringLiteral("G%1").arg(i % 10);
        feed.items[i].subtitle = QStringLiteral("~/dev/project-%1").arg(i);
    }
    return feed;
}

} // namespace BenchFeed
