#pragma once

#include <QLatin1String>
#include <QSet>
#include <QString>
#include <QUrl>
#include <optional>

// What the application and the widget share: the container folder with the feed, the entry
// icons and the widget's view-state files, and the "zandrit" URLs the widget links to.
// The container is looked up anew at every call; nothing is cached. Without a container the
// readers give empty values and the writers do nothing. Read and write errors are never reported.
namespace WidgetShared {

// Names inside the container.
inline constexpr QLatin1String feedFileName("widget-data.json");
inline constexpr QLatin1String iconsFolderName("icons");
inline constexpr QLatin1String collapsedFileName("collapsed-groups.txt");
inline constexpr QLatin1String filterFileName("group-filter.txt");
// The feed's name in older versions; only ever deleted.
inline constexpr QLatin1String legacyFeedFileName("widget-items.json");

inline constexpr QLatin1String urlScheme("zandrit");

// The file URL of the container: the folder named by the App Group identifier in the user's data
// folder ($XDG_DATA_HOME), made when missing. Nothing when it cannot be made or written.
std::optional<QUrl> containerURL();

// The local path of `name` inside `container`.
QString filePath(const QUrl &container, const QString &name);

// The path of an entry's icon, "icons/<id>.png" inside `container`. Nothing for an id that is
// not a plain file name (empty, "." or "..", or holding "/"), so a feed cannot point elsewhere.
std::optional<QString> iconPath(const QUrl &container, const QString &itemId);

// The ids of the collapsed groups: the lines of "collapsed-groups.txt", split at every line
// break, trimmed of horizontal space, without empty ones. Empty when there is no readable file.
QSet<QString> loadCollapsed();

// Adds `id` to the collapsed set, or removes it when present, and replaces the file atomically
// with the ids sorted by code point, joined by LF, with no line break after the last.
void toggleCollapsed(const QString &id);

// The chosen group id, trimmed of white space and line breaks; empty for all groups.
QString loadFilter();

// Replaces "group-filter.txt" atomically with `id` as it is (empty for all groups).
void saveFilter(const QString &id);

// "zandrit://run/<id>", the id percent-encoded as one path segment where needed.
QUrl runURL(const QString &itemId);

// "zandrit://open/<target>", for example "disks" or "port/8080"; "/" separates path segments.
QUrl openURL(const QString &target);

// "zandrit://all" for the empty id, else "zandrit://all?group=<id>" with the id encoded by the
// query rules.
QUrl allURL(const QString &groupId);

} // namespace WidgetShared
