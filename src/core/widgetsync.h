#pragma once

#include "core/gitmonitor.h"
#include "core/launchitem.h"
#include "shared/widgetdata.h"

#include <QList>
#include <QString>
#include <chrono>
#include <functional>

// Writes the widget feed and the entry icons into the shared container. The only writer of the
// feed. Between calls it keeps only the encoded PNG of each icon the last call's entries use, and
// what it found in their icon files. Main thread.
namespace WidgetSync {

// Writes the feed from the two lists (store order): one 128 × 128 PNG per entry in "icons/"
// (an icon file is replaced only when its bytes differ or its name is a link, never followed),
// every other name in that folder removed, then "widget-data.json" (icons and feed replaced
// atomically), the old "widget-items.json" deleted, and the widget host asked to reload. An
// "icons" that is a link is replaced by a real folder; the link's target is never touched. Never
// fails towards the caller: a problem is logged and ends the call (no reload then), and the
// next call tries everything again.
void sync(const QList<ItemGroup> &groups, const QList<LaunchItem> &items);
// The same with the git scan of `items` made already (the store's save makes one for the feed
// and the git refresh).
void sync(const QList<ItemGroup> &groups, const QList<LaunchItem> &items,
          const GitMonitor::Scan &git);

// Holds back the writes of sync() while it lives. When the last one ends, the latest write asked
// for meanwhile (if any) runs in a call queued on the main thread's event loop; a sync() that
// comes first takes its place. Serves the start: the tray icon shows before the first feed.
class Postponement
{
public:
    Postponement();
    ~Postponement();
    Postponement(const Postponement &) = delete;
    Postponement &operator=(const Postponement &) = delete;
};

namespace detail {

// sync() with the status and the two display flags given instead of read from the status
// monitor.
void sync(const QList<ItemGroup> &groups, const QList<LaunchItem> &items,
          const WidgetStatus &status, bool showDisk, bool showNetwork);
void sync(const QList<ItemGroup> &groups, const QList<LaunchItem> &items,
          const GitMonitor::Scan &git, const WidgetStatus &status, bool showDisk,
          bool showNetwork);

// The second line of an entry's tile: empty for an application; for a terminal entry the first
// non-empty line of its command as it is, else its working folder with "~" for the home folder;
// for a file entry whose path is an existing folder the folder above it (with "~"), else the
// name of the folder the path lies in.
QString subtitle(const LaunchItem &item);
// The same with whether the entry's path is an existing folder given, when it is known from a
// look made just now.
QString subtitle(const LaunchItem &item, std::optional<bool> isDirectory);

// How long after its last change an icon file must have stood before its bytes, once compared,
// are taken as still there while lstat() shows the same file unchanged (a second unless set),
// where the folder's watch does not tell.
void setSettleTime(std::chrono::milliseconds time);

// Whether the icons folder is watched, so that an icon file somebody else changes is reported
// and the others need no look (on unless set). Without the watch every known icon file is
// looked at by lstat() at each call.
void setFolderWatch(bool watch);
// Whether the last call could watch the icons folder.
bool folderWatched();

// How an icon file is made where nothing stands at its name yet: written without a name and
// then linked to the name, through the open file itself where the system allows it, else
// through its entry in /proc (Automatic, unless set); always through /proc (ThroughProc); or
// written under a temporary name and renamed, as where the file system makes no files without
// a name (Off).
enum class NamelessFiles { Automatic, ThroughProc, Off };
void setNamelessFiles(NamelessFiles how);

// Called with the icon file's path just before a file made without a name is linked to it
// (nothing unless set).
void setBeforeLinking(std::function<void(const QString &path)> hook);

// How many encoded icons are kept between calls.
qsizetype cachedPngCount();

// How many icon files are taken as known between calls (see setSettleTime() and
// setFolderWatch()).
qsizetype knownIconFileCount();

// How many entries of the last call needed their icon drawn, encoded or compared with its file:
// those whose icon or icon file changed since an earlier call, or was not known.
qsizetype lastIconsExamined();

} // namespace detail

} // namespace WidgetSync
