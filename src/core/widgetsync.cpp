#include "core/widgetsync.h"

#include "common/atomicfile.h"
#include "common/pathtext.h"
#include "common/textlines.h"
#include "common/uuidtext.h"
#include "core/iconcache.h"
#include "core/runningmonitor.h"
#include "core/statusmonitor.h"
#include "platform/folderchanges.h"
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
#include <QRandomGenerator>
#include <QSet>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace WidgetSync {

namespace {

constexpr int iconSide = 128;

void fail(const QString &error)
{
    SystemLog::shared().write(QStringLiteral("Zandrit: Widget-Sync fehlgeschlagen: ") + error);
}

WidgetItem feedItem(const LaunchItem &item, const LaunchItem::GitState &git,
                    std::optional<bool> isDirectory)
{
    WidgetItem feed;
    feed.id = UuidText::format(item.id);
    feed.name = item.name;
    feed.isApp = item.kind == LaunchKind::Application;
    feed.subtitle = detail::subtitle(item, isDirectory);
    feed.groupID = item.groupID ? UuidText::format(*item.groupID) : QString();
    feed.isRunning = RunningMonitor::isRunning(item);
    feed.branch = git.branch.value_or(QString());
    if (git.status) {
        feed.gitChanges = git.status->changes;
        feed.gitAhead = git.status->ahead;
        feed.gitBehind = git.status->behind;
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

// `icon` as PNG data, from the cache when it was made before; nothing when no image or no data
// results. `used` collects the cache entries of this call.
std::optional<QByteArray> iconPng(const QIcon &icon, QSet<qint64> &used)
{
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

// What stands at a name, as lstat() sees it (a link is not followed). Equal stamps of a regular
// file mean the same file with the same bytes, unless it was written again within the
// file system's time granularity; see SeenIcons.
struct FileStamp
{
    bool exists = false;
    bool regular = false;
    bool link = false;
    bool directory = false;
    nlink_t links = 0;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp &other) const
    {
        return exists == other.exists && regular == other.regular && link == other.link
               && directory == other.directory && links == other.links
               && device == other.device && inode == other.inode && size == other.size
               && modified.tv_sec == other.modified.tv_sec
               && modified.tv_nsec == other.modified.tv_nsec
               && changed.tv_sec == other.changed.tv_sec
               && changed.tv_nsec == other.changed.tv_nsec;
    }
};

FileStamp stampOf(const QByteArray &path)
{
    struct stat info;
    if (::lstat(path.constData(), &info) != 0)
        return {};
    return {true,         S_ISREG(info.st_mode), S_ISLNK(info.st_mode), S_ISDIR(info.st_mode),
            info.st_nlink, info.st_dev,          info.st_ino,           info.st_size,
            info.st_mtim, info.st_ctim};
}

FileStamp stampOf(const QString &path)
{
    return stampOf(QFile::encodeName(path));
}

qsizetype &iconsExamined()
{
    static qsizetype count = 0;
    return count;
}

std::chrono::nanoseconds &settleTime()
{
    static std::chrono::nanoseconds time = std::chrono::seconds(1);
    return time;
}

// Whether the file was last changed more than the settle time (a second) before now. A later
// write into such a file cannot leave its change time as it was, whatever the granularity of
// the file system's clock; one changed just now could be written again within the same tick
// unseen.
bool settled(const FileStamp &stamp)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const auto since = [](const timespec &time) {
        return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
    };
    return since(stamp.changed) + settleTime() < since(now);
}

// The icon files whose bytes this process has written, read or compared, by name in the icons
// folder, with the stamp they had then, so that a later call takes the bytes as still there
// without reading them: while the watch on the folder has seen nothing happen to the name since
// (no look at all then), or else while lstat() shows the same stamp (then only settled files
// are kept). The whole record is dropped when the icons folder is another one, and bounded to
// the names of the last call.
struct SeenIcon
{
    QByteArray png;
    FileStamp stamp;
    // The identity of the icon the PNG was made of: the same icon gives the same PNG, so an
    // entry whose icon is this one needs neither its PNG nor a comparison.
    qint64 icon = 0;
    QByteArray path; // encoded, for lstat()
    // Whether the watch on the folder has seen nothing happen to the name since the bytes were
    // written or compared.
    bool untouched = false;
};

// What this process did in the icons folder during one call, so that the watch's events of it
// are told apart from everybody else's: the temporary files (each with the name it was renamed
// to) and the names removed (how often).
struct OwnChanges
{
    QHash<QString, QString> temporaries;
    QHash<QString, int> removals;
};

struct SeenIcons
{
    QString folder;
    QHash<QString, SeenIcon> byName;
    // The folder's stamp after the last call, when that call left exactly `names` in it and the
    // stamp had settled: while the folder keeps that stamp, nothing else was put into it or
    // taken out, and pruning needs no listing. Serves when there is no watch.
    std::optional<FileStamp> folderStamp;
    QSet<QString> names;

    // The watch on the folder, and the folder it was made on (a folder put in its place is
    // another one). Events are taken at the start of each call (all of them somebody else's)
    // and at its end (this call's own told apart by `own`).
    std::unique_ptr<FolderChanges> watch;
    dev_t watchedDevice = 0;
    ino_t watchedInode = 0;
    OwnChanges own;
    // While the watch holds: whether the last call left exactly `names` in the folder, and
    // whether a name of somebody else may have come into it since.
    bool leftExactly = false;
    bool strangers = true;
};

SeenIcons &seenIcons()
{
    static SeenIcons seen;
    return seen;
}

bool &watchWanted()
{
    static bool wanted = true;
    return wanted;
}

// What somebody else did to `name`: its file must be looked at again; a name that is not one of
// the last call's may be a stranger's.
void foreignChange(SeenIcons &seen, const FolderChanges::Event &event)
{
    using Kind = FolderChanges::Kind;
    if (const auto known = seen.byName.find(event.name); known != seen.byName.end())
        known->untouched = false;
    if ((event.kind == Kind::Created || event.kind == Kind::MovedIn)
        && !seen.names.contains(event.name))
        seen.strangers = true;
}

// Nothing the watch saw can be trusted any more: every file is looked at again, the folder
// listed. A file known only through the watch is forgotten: its stamp alone does not tell.
void forgetWatch(SeenIcons &seen)
{
    seen.watch.reset();
    seen.own = {};
    seen.strangers = true;
    seen.byName.removeIf([](const auto &entry) { return !settled(entry.value().stamp); });
    for (SeenIcon &icon : seen.byName)
        icon.untouched = false;
}

// Takes the watch's events: with `own`, those of this call's own writes and removals are
// passed over, every other one is somebody else's.
void takeChanges(SeenIcons &seen, const OwnChanges &own)
{
    if (!seen.watch)
        return;
    using Kind = FolderChanges::Kind;
    bool complete = true;
    const QList<FolderChanges::Event> events = seen.watch->take(&complete);
    if (!complete) {
        forgetWatch(seen);
        return;
    }
    QHash<quint32, QString> renamedTo;
    QHash<QString, int> removals = own.removals;
    for (const FolderChanges::Event &event : events) {
        if (const auto temporary = own.temporaries.constFind(event.name);
            temporary != own.temporaries.cend()) {
            if (event.kind == Kind::MovedOut)
                renamedTo.insert(event.cookie, *temporary);
            continue;
        }
        if (event.kind == Kind::MovedIn && event.cookie != 0
            && renamedTo.value(event.cookie) == event.name) {
            renamedTo.remove(event.cookie);
            continue;
        }
        if (event.kind == Kind::Removed && removals.value(event.name) > 0) {
            --removals[event.name];
            continue;
        }
        foreignChange(seen, event);
    }
}

// Keeps the watch on the icons folder, the real folder at `folder` now: made anew when there is
// none or the folder is another one. The events since the last call are taken.
void watchFolder(SeenIcons &seen, const QString &folder)
{
    if (seen.watch) {
        takeChanges(seen, {});
        const FileStamp now = stampOf(folder);
        if (seen.watch && now.directory && now.device == seen.watchedDevice
            && now.inode == seen.watchedInode)
            return;
    }
    forgetWatch(seen);
    if (!watchWanted())
        return;
    // The watch first, then the look: a folder put in its place after the look is reported.
    seen.watch = FolderChanges::create(folder);
    const FileStamp now = stampOf(folder);
    if (!now.directory) {
        seen.watch.reset();
        return;
    }
    seen.watchedDevice = now.device;
    seen.watchedInode = now.inode;
}

// Whether the regular file at `path` holds exactly `data`, read once.
bool fileHolds(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    QByteArray bytes(data.size(), Qt::Uninitialized);
    return file.read(bytes.data(), bytes.size()) == data.size() && bytes == data;
}

// Replaces the file at `path` with `data` in one step, as AtomicFile::write() does (a temporary
// file beside it, renamed over it; readers see the old or the new bytes), but without waiting for
// the disk: an icon is made again from the entries at every call and compared with what is on
// disk, so one lost in a crash is put back by the next call. A sync per icon would cost a store
// of many entries minutes. On failure the old file stays and no temporary file is left.
bool replaceIcon(const QString &path, const QByteArray &data, QString *error)
{
    const auto failed = [error](int code) {
        *error = QString::fromLocal8Bit(std::strerror(code));
        return false;
    };
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary;
    int fd = -1;
    // A stranger in the folder may hold a name; one of ours left by a kill is pruned later.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return failed(errno);
    }
    if (fd >= 0) {
        seenIcons().own.temporaries.insert(QFile::decodeName(temporary).section(u'/', -1),
                                           QFile::decodeName(target).section(u'/', -1));
    }
    if (fd < 0)
        return failed(EEXIST);
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t written = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int code = written < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlink(temporary.constData());
            return failed(code);
        }
        done += written;
    }
    if (::close(fd) != 0 || ::rename(temporary.constData(), target.constData()) != 0) {
        const int code = errno;
        ::unlink(temporary.constData());
        return failed(code);
    }
    return true;
}

// Puts `data`, the PNG of the icon `icon`, at `path`, the file `name` of the icons folder,
// unless it is there already. Whatever stands at the name is replaced atomically; a link is
// removed first, so that its target is never written.
bool writeIcon(const QString &path, const QString &name, const QByteArray &data, qint64 icon,
               QString *error)
{
    const QByteArray encodedPath = QFile::encodeName(path);
    const FileStamp stamp = stampOf(encodedPath);
    SeenIcons &icons = seenIcons();
    QHash<QString, SeenIcon> &seen = icons.byName;
    // With the watch, a file is known from the moment its bytes are compared or written: what
    // anybody else does to it later is reported. A file changed through another name (a hard
    // link elsewhere) would not be: such a file is looked at by its stamp.
    const auto keep = [&](const FileStamp &now) {
        const bool untouched = icons.watch && now.regular && now.links == 1;
        if (untouched || settled(now))
            seen.insert(name, {data, now, icon, encodedPath, untouched});
    };
    if (stamp.regular) {
        const auto known = seen.find(name);
        if (known != seen.end() && known->stamp == stamp && known->png == data) {
            known->icon = icon;
            return true;
        }
        if (stamp.size == data.size() && fileHolds(path, data)) {
            keep(stamp);
            return true;
        }
    }
    seen.remove(name);
    QFile link(path);
    if (stamp.link) {
        if (!link.remove()) {
            *error = link.errorString();
            return false;
        }
        ++icons.own.removals[name];
    }
    if (!replaceIcon(path, data, error))
        return false;
    if (const FileStamp written = stampOf(encodedPath); written.regular)
        keep(written);
    return true;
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
// Errors are ignored; returns whether everything went.
bool prune(const QString &folder, const QSet<QString> &keep)
{
    if (QFileInfo(folder).isSymLink())
        return false;
    bool complete = true;
    QDirIterator entries(folder,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        if (keep.contains(entries.fileName()))
            continue;
        const QFileInfo entry(entries.filePath());
        const bool removed = entry.isDir() && !entry.isSymLink()
                                 ? QDir(entry.filePath()).removeRecursively()
                                 : QFile::remove(entry.filePath());
        if (removed)
            ++seenIcons().own.removals[entries.fileName()];
        complete = removed && complete;
    }
    return complete;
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

// The writes held back while a Postponement lives: the lists of the last one asked for, with
// the git scan of its entries when the caller had made one.
struct Postponed
{
    int holds = 0;
    std::optional<std::pair<QList<ItemGroup>, QList<LaunchItem>>> lists;
    std::optional<GitMonitor::Scan> git;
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
    if (const std::optional<GitMonitor::Scan> git = std::exchange(held.git, std::nullopt))
        sync(lists.first, lists.second, *git);
    else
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

namespace {

void syncNow(const QList<ItemGroup> &groups, const QList<LaunchItem> &items,
             const GitMonitor::Scan *git)
{
    Postponed &held = postponed();
    if (held.holds > 0) {
        held.lists = {groups, items};
        held.git.reset();
        if (git)
            held.git = *git;
        return;
    }
    // This write supersedes one still waiting for its turn.
    held.lists.reset();
    held.git.reset();
    const StatusMonitor &monitor = StatusMonitor::shared();
    const StatusSettings settings = monitor.settings();
    if (git)
        detail::sync(groups, items, *git, monitor.status(), settings.showDisk,
                     settings.showNetwork);
    else
        detail::sync(groups, items, monitor.status(), settings.showDisk, settings.showNetwork);
}

} // namespace

void sync(const QList<ItemGroup> &groups, const QList<LaunchItem> &items)
{
    syncNow(groups, items, nullptr);
}

void sync(const QList<ItemGroup> &groups, const QList<LaunchItem> &items,
          const GitMonitor::Scan &git)
{
    syncNow(groups, items, &git);
}

namespace detail {

void sync(const QList<ItemGroup> &groups, const QList<LaunchItem> &items,
          const WidgetStatus &status, bool showDisk, bool showNetwork)
{
    sync(groups, items, GitMonitor::scan(items), status, showDisk, showNetwork);
}

void sync(const QList<ItemGroup> &groups, const QList<LaunchItem> &items,
          const GitMonitor::Scan &git, const WidgetStatus &status, bool showDisk,
          bool showNetwork)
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
    SeenIcons &seen = seenIcons();
    if (seen.folder != iconsFolder) {
        seen = {};
        seen.folder = iconsFolder;
    }
    // What the folder is as this call begins; a real folder needs no making.
    const FileStamp folderBefore = stampOf(iconsFolder);
    bool folderAsLeft = seen.folderStamp && *seen.folderStamp == folderBefore;
    seen.folderStamp.reset();
    if (!folderBefore.directory && !makeRealFolder(iconsFolder, &error)) {
        forgetWatch(seen);
        fail(error);
        return;
    }
    watchFolder(seen, iconsFolder);
    if (seen.watch)
        folderAsLeft = seen.leftExactly && !seen.strangers;
    seen.leftExactly = false;
    seen.own = {};

    WidgetData data;
    data.items.reserve(items.size());
    QSet<QString> iconNames;
    iconNames.reserve(items.size());
    QSet<qint64> usedIcons;
    iconsExamined() = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const LaunchItem &item = items.at(i);
        // The scan has just looked at the entry's path.
        const WidgetItem feed = feedItem(item, git.state(i), git.entryIsDirectory.value(i));
        data.items.append(feed);
        const QString name = feed.id + QLatin1String(".png");
        iconNames.insert(name);

        const QIcon &icon = IconCache::icon(item.iconSourcePath(), iconSide);
        // The file written or compared before for the same icon, unchanged since: nothing to do.
        if (const auto known = seen.byName.find(name);
            known != seen.byName.end() && known->icon == icon.cacheKey()
            && (known->untouched || stampOf(known->path) == known->stamp)) {
            // A watch made before that look reports whatever comes later.
            if (seen.watch && known->stamp.links == 1)
                known->untouched = true;
            usedIcons.insert(known->icon);
            continue;
        }
        ++iconsExamined();
        const auto png = iconPng(icon, usedIcons);
        if (!png)
            continue;
        const auto path = WidgetShared::iconPath(*container, feed.id);
        if (!path)
            continue;
        if (!writeIcon(*path, name, *png, icon.cacheKey(), &error)) {
            takeChanges(seen, std::exchange(seen.own, {}));
            fail(*path + QLatin1String(": ") + error);
            return;
        }
        // The system keeps a bounded number of events: those of many writes are taken on the
        // way.
        if (seen.own.temporaries.size() >= 256)
            takeChanges(seen, std::exchange(seen.own, {}));
    }
    pngCache().removeIf([&](const auto &entry) { return !usedIcons.contains(entry.key()); });
    seen.byName.removeIf([&](const auto &entry) { return !iconNames.contains(entry.key()); });
    bool pruned = true;
    if (folderAsLeft) {
        // Nobody else changed the folder since the last call left exactly its names there.
        for (const QString &name : std::as_const(seen.names)) {
            if (iconNames.contains(name))
                continue;
            const bool removed = QFile::remove(iconsFolder + QLatin1Char('/') + name);
            if (removed)
                ++seen.own.removals[name];
            pruned = removed && pruned;
        }
    } else {
        pruned = prune(iconsFolder, iconNames);
    }
    seen.names = std::move(iconNames);
    if (seen.watch) {
        if (pruned)
            seen.strangers = false;
        // This call's own changes are passed over; whatever else happened meanwhile counts.
        takeChanges(seen, std::exchange(seen.own, {}));
        seen.leftExactly = pruned;
    } else if (pruned) {
        const FileStamp folderAfter = stampOf(iconsFolder);
        if (folderAfter.directory && settled(folderAfter))
            seen.folderStamp = folderAfter;
    }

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

void setSettleTime(std::chrono::milliseconds time)
{
    settleTime() = time;
}

void setFolderWatch(bool watch)
{
    watchWanted() = watch;
    if (!watch)
        forgetWatch(seenIcons());
}

bool folderWatched()
{
    return seenIcons().watch != nullptr;
}

qsizetype cachedPngCount()
{
    return pngCache().size();
}

qsizetype knownIconFileCount()
{
    return seenIcons().byName.size();
}

qsizetype lastIconsExamined()
{
    return iconsExamined();
}

QString subtitle(const LaunchItem &item)
{
    return subtitle(item, std::nullopt);
}

QString subtitle(const LaunchItem &item, std::optional<bool> isDirectory)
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
        if (isDirectory ? *isDirectory : QFileInfo(PathText::outside(item.filePath)).isDir())
            return withTilde(parent);
        return parent.isEmpty() ? QString() : PathText::lastComponent(parent);
    }
    }
    return {};
}

} // namespace detail

} // namespace WidgetSync
