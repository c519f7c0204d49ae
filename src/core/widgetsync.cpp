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
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <functional>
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

// The feed's record of `item`, whose id is `id` (36 characters).
WidgetItem feedItem(const LaunchItem &item, const char *id, const LaunchItem::GitState &git,
                    std::optional<bool> isDirectory)
{
    WidgetItem feed;
    feed.id = QString::fromLatin1(id, 36);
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

FileStamp stampFrom(const struct stat &info)
{
    return {true,         S_ISREG(info.st_mode), S_ISLNK(info.st_mode), S_ISDIR(info.st_mode),
            info.st_nlink, info.st_dev,          info.st_ino,           info.st_size,
            info.st_mtim, info.st_ctim};
}

FileStamp stampOf(const QByteArray &path)
{
    struct stat info;
    if (::lstat(path.constData(), &info) != 0)
        return {};
    return stampFrom(info);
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
// to), the names that a file made without a name was linked to, and the names removed (how
// often). A file without a name is reported under a name of the form "#<inode>" that no icon
// has: its writes need no telling apart.
struct OwnChanges
{
    QHash<QString, QString> temporaries;
    QHash<QString, int> creations;
    QHash<QString, int> removals;

    // How many files were written: the system keeps a bounded number of events, those of many
    // writes are taken on the way.
    qsizetype writes() const { return temporaries.size() + creations.size(); }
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
    // Whether icon files may be made without a name during this call (see makeIcon()).
    bool namelessFiles = true;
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
    QHash<QString, int> creations = own.creations;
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
        if (event.kind == Kind::Created && creations.value(event.name) > 0) {
            --creations[event.name];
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
bool fileHolds(const QByteArray &path, const QByteArray &data)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    QByteArray bytes(data.size(), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t read = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        done += read;
    }
    ::close(fd);
    return done == data.size() && bytes == data;
}

bool failed(QString *error, int code)
{
    *error = QString::fromLocal8Bit(std::strerror(code));
    return false;
}

// Writes all of `data` to `fd`: 0, or the error.
int writeAll(int fd, const QByteArray &data)
{
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t written = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : ENOSPC;
        done += written;
    }
    return 0;
}

// Whether `stamp` is that of the file `info` describes.
bool sameFile(const FileStamp &stamp, const struct stat &info)
{
    return stamp.exists && stamp.device == info.st_dev && stamp.inode == info.st_ino;
}

// A name beside `target` for a temporary file: the target's name with a suffix this process
// has not used before. The first suffix is random, so that the names of two processes seldom
// meet; the file is made exclusively all the same.
QByteArray temporaryName(const QByteArray &target)
{
    static quint32 next = QRandomGenerator::global()->generate();
    return target + '.' + QByteArray::number(next++, 36);
}

// Replaces the file at `target`, the file `name` of the icons folder, with `data` in one step,
// as AtomicFile::write() does (a temporary file beside it, renamed over it; readers see the old
// or the new bytes), but without waiting for the disk: an icon is made again from the entries at
// every call and compared with what is on disk, so one lost in a crash is put back by the next
// call. A sync per icon would cost a store of many entries minutes. On failure the old file
// stays and no temporary file is left. `written` becomes the stamp of the file written, or
// nothing when another one stands at the name by the time it is looked at.
bool replaceIcon(const QByteArray &target, const QString &name, const QByteArray &data,
                 FileStamp *written, QString *error)
{
    QByteArray temporary;
    int fd = -1;
    // A stranger in the folder may hold a name; one of ours left by a kill is pruned later.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = temporaryName(target);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return failed(error, errno);
    }
    if (fd < 0)
        return failed(error, EEXIST);
    seenIcons().own.temporaries.insert(
        name + QLatin1StringView(temporary.sliced(target.size())), name);
    struct stat info;
    int code = writeAll(fd, data);
    if (code == 0 && ::fstat(fd, &info) != 0)
        code = errno;
    if (code != 0) {
        ::close(fd);
        ::unlink(temporary.constData());
        return failed(error, code);
    }
    if (::close(fd) != 0 || ::rename(temporary.constData(), target.constData()) != 0) {
        code = errno;
        ::unlink(temporary.constData());
        return failed(error, code);
    }
    // The rename changed the file's change time: looked at by its name, as long as it is ours.
    *written = stampOf(target);
    if (!sameFile(*written, info))
        *written = {};
    return true;
}

// How icon files that have no name yet are made (see detail::setNamelessFiles()).
detail::NamelessFiles &namelessFiles()
{
    static detail::NamelessFiles how = detail::NamelessFiles::Automatic;
    return how;
}

std::function<void(const QString &)> &beforeLinking()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// Gives `fd`, an open file without a name, the name `target`: through the descriptor itself
// where the system lets this process (a kernel of 6.10 or later, or the privilege to read any
// folder), else through its entry in /proc, which needs no privilege. The system's error in
// errno when it cannot.
bool linkNameless(int fd, const QByteArray &target)
{
    // Whether the descriptor itself served, or has not been tried yet.
    static bool byDescriptor = true;
    if (byDescriptor && namelessFiles() == detail::NamelessFiles::Automatic) {
        if (::linkat(fd, "", AT_FDCWD, target.constData(), AT_EMPTY_PATH) == 0)
            return true;
        // What the system says when the process may not do so; also when the folder is gone.
        if (errno != ENOENT)
            return false;
    }
    char proc[32];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, proc, AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) != 0)
        return false;
    if (namelessFiles() == detail::NamelessFiles::Automatic)
        byDescriptor = false;
    return true;
}

enum class Made { Done, NotDone, Failed };

// Makes the file `target`, the file `name` in the icons folder `folder`, with `data` where
// nothing stood at the name: written without a name first, then linked to it, so that the name
// appears with all the bytes at once and no other name is needed. NotDone, with nothing left,
// where the file system makes no files without a name, or where something stands at the name
// by the time it is given (the caller replaces it then) or it cannot be given. On failure
// nothing is left. `written` becomes the stamp of the file made.
Made makeIcon(const QByteArray &folder, const QByteArray &target, const QString &name,
              const QByteArray &data, FileStamp *written, QString *error)
{
    SeenIcons &icons = seenIcons();
    if (!icons.namelessFiles)
        return Made::NotDone;
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // What an older kernel or a file system without such files says: not tried again
        // during this call. Whatever else went wrong, the other way meets it and tells.
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            icons.namelessFiles = false;
        return Made::NotDone;
    }
    if (const int code = writeAll(fd, data); code != 0) {
        ::close(fd);
        failed(error, code);
        return Made::Failed;
    }
    if (const auto &hook = beforeLinking())
        hook(QFile::decodeName(target));
    if (!linkNameless(fd, target)) {
        ::close(fd);
        return Made::NotDone;
    }
    ++icons.own.creations[name];
    // The stamp that lstat() gives the name from now on: closing changes none of it.
    struct stat info;
    const bool stamped = ::fstat(fd, &info) == 0;
    if (::close(fd) != 0) {
        const int code = errno;
        // The name is taken back, unless somebody else's file stands there by now.
        if (stamped && sameFile(stampOf(target), info) && ::unlink(target.constData()) == 0)
            ++icons.own.removals[name];
        failed(error, code);
        return Made::Failed;
    }
    *written = stamped ? stampFrom(info) : FileStamp{};
    return Made::Done;
}

// Puts `data`, the PNG of the icon `icon`, at `path`, the file `name` of the icons folder
// `folder` (both encoded), unless it is there already. Whatever stands at the name is replaced
// atomically; a link is removed first, so that its target is never written. With `absent`,
// nothing is thought to stand at the name: the file is made without a look first (the system
// refuses to link it to a name that is taken, which is looked at then).
bool writeIcon(const QByteArray &folder, const QByteArray &path, const QString &name,
               const QByteArray &data, qint64 icon, bool absent, QString *error)
{
    SeenIcons &icons = seenIcons();
    QHash<QString, SeenIcon> &seen = icons.byName;
    // With the watch, a file is known from the moment its bytes are compared or written: what
    // anybody else does to it later is reported. A file changed through another name (a hard
    // link elsewhere) would not be: such a file is looked at by its stamp.
    const auto keep = [&](const FileStamp &now) {
        const bool untouched = icons.watch && now.regular && now.links == 1;
        if (untouched || settled(now))
            seen.insert(name, {data, now, icon, path, untouched});
    };
    FileStamp written;
    if (absent) {
        seen.remove(name);
        switch (makeIcon(folder, path, name, data, &written, error)) {
        case Made::Done:
            if (written.regular)
                keep(written);
            return true;
        case Made::Failed: return false;
        // Something stands at the name after all, or no file without a name can be made:
        // looked at as any other.
        case Made::NotDone: break;
        }
    }
    const FileStamp stamp = stampOf(path);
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
    if (stamp.link) {
        QFile link(QFile::decodeName(path));
        if (!link.remove()) {
            *error = link.errorString();
            return false;
        }
        ++icons.own.removals[name];
    }
    const Made made = !stamp.exists || stamp.link
                          ? makeIcon(folder, path, name, data, &written, error)
                          : Made::NotDone;
    if (made == Made::Failed
        || (made == Made::NotDone && !replaceIcon(path, name, data, &written, error)))
        return false;
    if (written.regular)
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

// The names in the folder `folder` (encoded), a link at that name not followed; nothing when
// it cannot be listed.
std::optional<QSet<QString>> namesIn(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return std::nullopt;
    }
    QSet<QString> names;
    bool complete = true;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            complete = errno == 0;
            break;
        }
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.insert(QFile::decodeName(entry->d_name));
    }
    ::closedir(dir);
    if (!complete)
        return std::nullopt;
    return names;
}

// Removes `name` from `folder`, whatever it is: a folder with everything in it, a link itself,
// never what it points to. Whether it went.
bool removeName(const QString &folder, const QString &name)
{
    const QString path = folder + QLatin1Char('/') + name;
    const QFileInfo entry(path);
    const bool removed = entry.isDir() && !entry.isSymLink() ? QDir(path).removeRecursively()
                                                             : QFile::remove(path);
    if (removed)
        ++seenIcons().own.removals[name];
    return removed;
}

// Removes every name in `folder` that is not in `keep`, whatever it is (see removeName()), and
// nothing through a folder that is a link. Errors are ignored; returns whether everything went.
bool prune(const QString &folder, const QSet<QString> &keep)
{
    const auto names = namesIn(QFile::encodeName(folder));
    if (!names)
        return false;
    bool complete = true;
    for (const QString &name : *names) {
        if (!keep.contains(name))
            complete = removeName(folder, name) && complete;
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
    const QByteArray encodedFolder = QFile::encodeName(iconsFolder);
    // The names that may stand in the folder: those the last call left where nobody else
    // changed it since, else those a listing finds. A name not among them is made without a
    // look first. With the watch (made before the listing, so that it reports whatever comes
    // later), only those need removing at the end.
    bool namesKnown = folderAsLeft;
    if (!folderAsLeft) {
        if (auto listed = namesIn(encodedFolder)) {
            seen.names = std::move(*listed);
            namesKnown = true;
            if (seen.watch) {
                seen.strangers = false;
                folderAsLeft = true;
            }
        }
    }

    seen.namelessFiles = namelessFiles() != detail::NamelessFiles::Off;

    WidgetData data;
    data.items.reserve(items.size());
    QSet<QString> iconNames;
    iconNames.reserve(items.size());
    QSet<qint64> usedIcons;
    iconsExamined() = 0;
    static constexpr char suffix[] = ".png";
    // An icon's name is its entry's id with the suffix: always a plain name in the folder.
    char name8[36 + sizeof suffix - 1];
    std::memcpy(name8 + 36, suffix, sizeof suffix - 1);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const LaunchItem &item = items.at(i);
        UuidText::write(item.id, name8);
        // The scan has just looked at the entry's path.
        data.items.append(feedItem(item, name8, git.state(i), git.entryIsDirectory.value(i)));
        const QString name = QString::fromLatin1(name8, sizeof name8);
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
        QByteArray path;
        path.reserve(encodedFolder.size() + 1 + qsizetype(sizeof name8));
        path.append(encodedFolder).append('/').append(name8, sizeof name8);
        const bool absent = namesKnown && !seen.names.contains(name);
        if (!writeIcon(encodedFolder, path, name, *png, icon.cacheKey(), absent, &error)) {
            takeChanges(seen, std::exchange(seen.own, {}));
            fail(iconsFolder + QLatin1Char('/') + name + QLatin1String(": ") + error);
            return;
        }
        // The system keeps a bounded number of events: those of many writes are taken on the
        // way.
        if (seen.own.writes() >= 256)
            takeChanges(seen, std::exchange(seen.own, {}));
    }
    pngCache().removeIf([&](const auto &entry) { return !usedIcons.contains(entry.key()); });
    seen.byName.removeIf([&](const auto &entry) { return !iconNames.contains(entry.key()); });
    if (folderAsLeft && seen.watch) {
        // A name that somebody else brought into the folder during this call is found by a
        // listing.
        takeChanges(seen, std::exchange(seen.own, {}));
        folderAsLeft = seen.watch && !seen.strangers;
    }
    bool pruned = true;
    if (folderAsLeft) {
        // Nobody else brought a name into the folder since its names were known.
        for (const QString &name : std::as_const(seen.names)) {
            if (iconNames.contains(name))
                continue;
            pruned = removeName(iconsFolder, name) && pruned;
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

void setNamelessFiles(NamelessFiles how)
{
    namelessFiles() = how;
}

void setBeforeLinking(std::function<void(const QString &path)> hook)
{
    beforeLinking() = std::move(hook);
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
