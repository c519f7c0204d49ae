#pragma once

#include "shared/widgetdata.h"

#include <QString>
#include <chrono>
#include <memory>

// The application's feed as the widget sees it.
namespace WidgetFeed {

// One version of the feed, decoded once and shared by every widget of the host.
struct Feed
{
    WidgetData data;
    // Whether an item of `data.items` names the id of a group of `data.groups`.
    bool anyItemGrouped = false;
};

// "widget-data.json" from the container. An empty feed (no groups, no items, no status, both
// display flags absent) when there is no container, the file cannot be read or the document
// does not decode. Nothing is reported.
//
// A version of the file is decoded once: while the file stays the one last read (the same file,
// size, modification and change time), the decoded feed is handed out again, without the file
// being opened once its change time lies further back than `settleMargin` before it was read (a
// later write then shows in its times). A file read sooner after its change is read again at
// the next call, and decoded again only when its text differs. The version a newer one replaces
// is freed once the program is back in its event loop, after the widgets were drawn (at once
// without an application object; without an event loop at most one replaced version waits).
std::shared_ptr<const Feed> current();

// The data of `current()`.
WidgetData read();

// How long after a change a file's times vouch for its text: more than the coarsest file time
// (FAT's two seconds) and the lag of the kernel's clock for file times.
inline constexpr std::chrono::milliseconds defaultSettleMargin{3000};
// For tests: another margin, for this process from now on.
void setSettleMargin(std::chrono::milliseconds margin);

} // namespace WidgetFeed
