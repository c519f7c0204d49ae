#include "core/widgetsync.h"

#include "common/atomicfile.h"
#include "common/pathtext.h"
#include "common/textlines.h"
#include "common/uuidtext.h"
#include "core/iconcache.h"
#include "core/runningmonitor.h"
#include "core/statusmonitor.h"
#include "platform/systemlog.h"
#include "platform/widgetcenter.h"
#include "shared/widgethostbus.h"
#include "shared/widgetshared.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <utility>

namespace WidgetSync {

namespace {

constexpr int iconSide = 128;

void fail(const QString &error)
{
    SystemLog::shared().write(QStringLiteral("Zandrit: Widget-Sync fehlgeschlagen: ") + error);
}

WidgetItem feedItem(const LaunchItem &item)
{
    WidgetItem feed;
    feed.id = UuidText::format(item.id);
    feed.name = item.name;
    feed.isApp = item.kind == LaunchKind::Application;
    feed.subtitle = detail::subtitle(item);
    feed.groupID = item.groupID ? UuidText::format(*item.groupID) : QString();
    feed.isRunning = RunningMonitor::isRunning(item);
    feed.branch = item.branch().value_or(QString());
    if (const auto git = item.gitStatus()) {
        feed.gitChanges = git->changes;
        feed.gitAhead = git->ahead;
        feed.gitBehind = git->behind;
    }
    return feed;
}

// The PNG of each icon that the icon cache hands out for the feed, by the icon's identity (one
// per key, or one per picture where the cache found the pictures of several keys equal). Kept
// for the life of the process, bounded to the icons of the last call's entries.
QHash<qint64, QByteArray> &pngCache()
{
    static QHash<qint64, QByteArray> cache;
    return cache;
}

// `icon` drawn at 128 × 128 and encoded as PNG; nothing when no image or no data results.
std::optional<QByteArray> encodedPng(const QIcon &icon)
{
    const QImage image = IconCache::bitmap(icon, iconSide);
    if (image.isNull())
        return std::nullopt;
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || data.isEmpty())
        return std::nullopt;
    return data;
}

// The entry's icon as PNG data, from the cache when it was made before; nothing when no image
// or no data results. `used` collects the cache entries of this call.
std::optional<QByteArray> iconPng(const LaunchItem &item, QSet<qint64> &used)
{
    const QIcon &icon = IconCache::icon(item.iconSourcePath(), iconSide);
    const qint64 key = icon.cacheKey();
    used.insert(key);
    QHash<qint64, QByteArray> &cache = pngCache();
    if (const auto found = cache.constFind(key); found != cache.cend())
        return *found;
    const auto png = encodedPng(icon);
    if (png)
        cache.insert(key, *png);
    return png;
}

// Whether the regular file `info` (not a link) holds exactly `data`.
bool holds(const QFileInfo &info, const QByteArray &data)
{
    if (info.isSymLink() || !info.isFile() || info.size() != data.size())
        return false;
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    QByteArray bytes(data.size(), Qt::Uninitialized);
    return file.read(bytes.data(), bytes.size()) == data.size() && bytes == data;
}

// Puts `data` at `path` unless it is there already. Whatever stands at the name is replaced
// atomically; a link is removed first, so that its target is never written.
bool writeIcon(const QString &path, const QByteArray &data, QString *error)
{
    const QFileInfo info(path);
    if (holds(info, data))
        return true;
    QFile link(path);
    if (info.isSymLink() && !link.remove()) {
        *error = link.errorString();
        return false;
    }
    return AtomicFile::write(path, data, error);
}

// Makes `folder` a real folder: a link at its name (to a folder or anything else, or to
// nothing) is removed itself, never followed. False with `error` when that cannot be done.
bool makeRealFolder(const QString &folder, QString *error)
{
    if (QFileInfo(folder).isSymLink()) {
        QFile link(folder);
        if (!link.remove()) {
            *error = folder + QLatin1String(": ") + link.errorString();
            return false;
        }
    }
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir() || QFileInfo(folder).isSymLink()) {
        *error = QStringLiteral("cannot create folder ") + folder;
        return false;
    }
    return true;
}

// Removes every name in `folder` that is not in `keep`, whatever it is. A link is removed
// itself, never what it points to, and nothing is done through a folder that is a link.
// Errors are ignored.
void prune(const QString &folder, const QSet<QString> &keep)
{
    if (QFileInfo(folder).isSymLink())
        return;
    QDirIterator entries(folder,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        if (keep.contains(entries.fileName()))
            continue;
        const QFileInfo entry(entries.filePath());
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

QString withTilde(const QString &path)
{
    const QString home = QDir::homePath();
    if (path == home)
        return QStringLiteral("~");
    if (path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.sliced(home.size());
    return path;
}

// The path without its last component; the root's parent is the root.
QString parentOf(const QString &path)
{
    const QString trimmed = PathText::withoutTrailingSlashes(path);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    return slash == 0 ? QStringLiteral("/")
                      : PathText::withoutTrailingSlashes(trimmed.first(slash));
}

} // namespace

namespace {

// The writes held back while a Postponement lives: the lists of the last one asked for.
struct Postponed
{
    int holds = 0;
    std::optional<std::pair<QList<ItemGroup>, QList<LaunchItem>>> lists;
};

Postponed &postponed()
{
    static Postponed instance;
    return instance;
}

void writePostponed()
{
    Postponed &held = postponed();
    if (held.holds > 0 || !held.lists)
        return;
    const auto lists = *std::exchange(held.lists, std::nullopt);
    sync(lists.first, lists.second);
}

} // namespace

Postponement::Postponement()
{
    ++postponed().holds;
}

Postponement::~Postponement()
{
    if (--postponed().holds > 0 || !postponed().lists)
        return;
    QCoreApplication *application = QCoreApplication::instance();
    if (!application
        || !QMetaObject::invokeMethod(application, writePostponed, Qt::QueuedConnection))
        writePostponed();
}

void sync(const QList<ItemGroup> &groups, const QList<LaunchItem> &items)
{
    Postponed &held = postponed();
    if (held.holds > 0) {
        held.lists = {groups, items};
        return;
    }
    // This write supersedes one still waiting for its turn.
    held.lists.reset();
    const StatusMonitor &monitor = StatusMonitor::shared();
    const StatusSettings settings = monitor.settings();
    detail::sync(groups, items, monitor.status(), settings.showDisk, settings.showNetwork);
}

namespace detail {

void sync(const QList<ItemGroup> &groups, const QList<LaunchItem> &items,
          const WidgetStatus &status, bool showDisk, bool showNetwork)
{
    // One look-up serves the feed, the icons folder and every icon of this call.
    const auto container = WidgetShared::containerURL();
    if (!container) {
        SystemLog::shared().write(QStringLiteral(
            "Zandrit: App-Group-Container nicht verfügbar (Entitlement/Signatur prüfen)"));
        return;
    }
    const QString feedPath = WidgetShared::filePath(*container, WidgetShared::feedFileName);
    const QString iconsFolder = WidgetShared::filePath(*container, WidgetShared::iconsFolderName);
    QString error;
    if (!makeRealFolder(iconsFolder, &error)) {
        fail(error);
        return;
    }

    WidgetData data;
    data.items.reserve(items.size());
    QSet<QString> iconNames;
    iconNames.reserve(items.size());
    QSet<qint64> usedIcons;
    for (const LaunchItem &item : items) {
        const WidgetItem feed = feedItem(item);
        data.items.append(feed);
        iconNames.insert(feed.id + QLatin1String(".png"));

        const auto png = iconPng(item, usedIcons);
        if (!png)
            continue;
        const auto path = WidgetShared::iconPath(*container, feed.id);
        if (!path)
            continue;
        if (!writeIcon(*path, *png, &error)) {
            fail(*path + QLatin1String(": ") + error);
            return;
        }
    }
    pngCache().removeIf([&](const auto &entry) { return !usedIcons.contains(entry.key()); });
    prune(iconsFolder, iconNames);

    for (const ItemGroup &group : groups)
        data.groups.append({UuidText::format(group.id), group.name, group.symbol});
    if (!status.isEmpty())
        data.status = status;
    data.showDisk = showDisk;
    data.showNetwork = showNetwork;

    const auto encoded = data.encode();
    if (!encoded) {
        fail(QStringLiteral("the feed cannot be encoded: it holds a number that is not finite"));
        return;
    }
    if (!AtomicFile::write(feedPath, *encoded, &error)) {
        fail(feedPath + QLatin1String(": ") + error);
        return;
    }
    QFile::remove(WidgetShared::filePath(*container, WidgetShared::legacyFeedFileName));
    WidgetCenter::shared().reloadTimelines(WidgetHostBus::widgetKind);
}

qsizetype cachedPngCount()
{
    return pngCache().size();
}

QString subtitle(const LaunchItem &item)
{
    switch (item.kind) {
    case LaunchKind::Application: return {};
    case LaunchKind::Terminal: {
        const QString line = TextLines::nonEmpty(item.command).value(0);
        return line.isEmpty() ? withTilde(item.workingDirectory) : line;
    }
    case LaunchKind::File: {
        if (item.filePath.isEmpty())
            return {};
        const QString parent = parentOf(item.filePath);
        if (QFileInfo(item.filePath).isDir())
            return withTilde(parent);
        return parent.isEmpty() ? QString() : PathText::lastComponent(parent);
    }
    }
    return {};
}

} // namespace detail

} // namespace WidgetSync
