// Prints the time the widget provider takes for one entry of an extra-large widget from a feed
// of 1,000 entries with an icon each (40 tiles, so 40 icons loaded), sectioned and filtered.

#include "benchfeed.h"
#include "support/testhome.h"
#include "support/widgetcontainer.h"
#include "widget/provider.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TestHome home;

    const WidgetData feed = BenchFeed::make(1000);
    const QByteArray icon = WidgetContainer::png(Qt::darkCyan, 64);
    for (const WidgetItem &item : feed.items)
        WidgetContainer::writeIcon(item.id, icon);
    WidgetContainer::writeFeed(feed);

    const Provider provider;
    const auto measure = [&](const char *what) {
        constexpr int rounds = 50;
        QElapsedTimer timer;
        timer.start();
        int tiles = 0;
        for (int i = 0; i < rounds; ++i)
            tiles += int(provider.snapshot({}, WidgetFamily::ExtraLarge).tiles.size());
        std::printf("%-28s %8.2f ms per entry (%d tiles)\n", what,
                    timer.nsecsElapsed() / 1e6 / rounds, tiles / rounds);
    };
    measure("extra large, sectioned");
    WidgetContainer::writeFilter("G3");
    measure("extra large, one group");
    return 0;
}
