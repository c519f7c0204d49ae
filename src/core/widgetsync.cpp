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
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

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

// The entry's icon as PNG data; nothing when no image or no data results.
std::optional<QByteArray> iconPng(const LaunchItem &item)
{
    const QImage image =
        IconCache::bitmap(IconCache::icon(item.iconSourcePath(), iconSide), iconSide);
    if (image.isNull())
        return std::nullopt;
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || data.isEmpty())
        return std::nullopt;
    return data;
}

// Removes every name in `folder` that is not in `keep`, whatever it is. A link is removed
// itself, never what it points to. Errors are ignored.
void prune(const QString &folder, const QSet<QString> &keep)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden
                                                             | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (keep.contains(entry.fileName()))
            continue;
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

QString lastComponent(const QString &path)
{
    if (path == QLatin1String("/"))
        return path;
    return path.sliced(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

void sync(const QList<ItemGroup> &groups, const QList<LaunchItem> &items)
{
    const StatusMonitor &monitor = StatusMonitor::shared();
    const StatusSettings settings = monitor.settings();
    detail::sync(groups, items, monitor.status(), settings.showDisk, settings.showNetwork);
}

namespace detail {

void sync(const QList<ItemGroup> &groups, const QList<LaunchItem> &items,
          const WidgetStatus &status, bool showDisk, bool showNetwork)
{
    const auto feedContainer = WidgetShared::containerURL();
    const auto iconsContainer = WidgetShared::containerURL();
    if (!feedContainer || !iconsContainer) {
        SystemLog::shared().write(QStringLiteral(
            "Zandrit: App-Group-Container nicht verfügbar (Entitlement/Signatur prüfen)"));
        return;
    }
    const QString feedPath = WidgetShared::filePath(*feedContainer, WidgetShared::feedFileName);
    const QString iconsFolder =
        WidgetShared::filePath(*iconsContainer, WidgetShared::iconsFolderName);
    if (!QDir().mkpath(iconsFolder) || !QFileInfo(iconsFolder).isDir()) {
        fail(QStringLiteral("cannot create folder ") + iconsFolder);
        return;
    }

    WidgetData data;
    QSet<QString> iconNames;
    for (const LaunchItem &item : items) {
        const WidgetItem feed = feedItem(item);
        data.items.append(feed);
        iconNames.insert(feed.id + QLatin1String(".png"));

        const auto png = iconPng(item);
        if (!png)
            continue;
        const auto container = WidgetShared::containerURL();
        const auto path = container ? WidgetShared::iconPath(*container, feed.id) : std::nullopt;
        if (!path)
            continue;
        QString error;
        if (!AtomicFile::write(*path, *png, &error)) {
            fail(*path + QLatin1String(": ") + error);
            return;
        }
    }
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
    QString error;
    if (!AtomicFile::write(feedPath, *encoded, &error)) {
        fail(feedPath + QLatin1String(": ") + error);
        return;
    }
    QFile::remove(WidgetShared::filePath(*feedContainer, WidgetShared::legacyFeedFileName));
    WidgetCenter::shared().reloadTimelines(WidgetHostBus::widgetKind);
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
        return parent.isEmpty() ? QString() : lastComponent(parent);
    }
    }
    return {};
}

} // namespace detail

} // namespace WidgetSync
