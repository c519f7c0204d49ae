#include "widget/widgetfeed.h"

#include "shared/widgetshared.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <algorithm>
#include <utility>
#include <sys/stat.h>

namespace WidgetFeed {
namespace {

// What the file system tells of one version of the file.
struct Stamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    qint64 modified = 0; // nanoseconds since 1970
    qint64 changed = 0;

    friend bool operator==(const Stamp &, const Stamp &) = default;
};

qint64 nanoseconds(const timespec &time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

Stamp stampOf(const struct stat &info)
{
    return {info.st_dev, info.st_ino, info.st_size, nanoseconds(info.st_mtim),
            nanoseconds(info.st_ctim)};
}

// The version last read.
struct Cache
{
    QString path;
    Stamp stamp;
    bool settled = false; // the stamp alone vouches for the text
    qsizetype size = -1;  // of the text
    size_t hash = 0;      // of the text
    std::shared_ptr<const Feed> feed;
};

QMutex mutex;
Cache cache;
std::chrono::milliseconds settleMargin = defaultSettleMargin;
// The version last replaced, until the program is back in its event loop: a feed of many
// records takes about as long to free as to decode, and the widgets are drawn first.
std::shared_ptr<const Feed> retired;
bool releasePosted = false;

void releaseRetired()
{
    std::shared_ptr<const Feed> released;
    {
        QMutexLocker locker(&mutex);
        released = std::move(retired);
        releasePosted = false;
    }
    // Freed here, outside the lock, unless a caller still holds it.
}

// Keeps `previous` until the event loop runs; without an application it goes at once. Called
// with the mutex held.
void retire(std::shared_ptr<const Feed> previous)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!previous || !application)
        return;
    // One that is still waiting goes now (no event loop ran since): at most one waits.
    retired = std::move(previous);
    if (!releasePosted) {
        releasePosted = true;
        QMetaObject::invokeMethod(application, &releaseRetired, Qt::QueuedConnection);
    }
}

std::shared_ptr<const Feed> emptyFeed()
{
    static const auto empty = std::make_shared<const Feed>();
    return empty;
}

bool anyItemGrouped(const WidgetData &data)
{
    // The distinct group ids the items name, usually few; then one pass over the groups, which
    // may be many more than the items.
    QSet<QString> named;
    const QString *last = nullptr;
    for (const WidgetItem &item : data.items) {
        if (last && item.groupID == *last)
            continue;
        named.insert(item.groupID);
        last = &item.groupID;
    }
    if (named.isEmpty())
        return false;
    if (named.size() <= 8) {
        // Compared one by one, each comparison first of the lengths: no hash of each group id.
        const QList<QString> few(named.cbegin(), named.cend());
        return std::any_of(data.groups.cbegin(), data.groups.cend(), [&](const WidgetGroup &group) {
            return std::any_of(few.cbegin(), few.cend(),
                               [&](const QString &id) { return id == group.id; });
        });
    }
    return std::any_of(data.groups.cbegin(), data.groups.cend(),
                       [&](const WidgetGroup &group) { return named.contains(group.id); });
}

std::shared_ptr<const Feed> makeFeed(const QByteArray &text)
{
    auto feed = std::make_shared<Feed>();
    feed->data = WidgetData::decode(text).value_or(WidgetData());
    feed->anyItemGrouped = anyItemGrouped(feed->data);
    return feed;
}

std::shared_ptr<const Feed> forget()
{
    retire(std::move(cache.feed));
    cache = Cache();
    return emptyFeed();
}

} // namespace

std::shared_ptr<const Feed> current()
{
    const auto container = WidgetShared::containerURL();
    if (!container)
        return emptyFeed();
    const QString path = WidgetShared::filePath(*container, WidgetShared::feedFileName);
    QMutexLocker locker(&mutex);
    // Before anything is read: a write after this moment gets a later change time.
    const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1000000;
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return forget();
    if (cache.feed && cache.settled && cache.path == path && cache.stamp == stampOf(info))
        return cache.feed;

    QFile file(path);
    struct stat before;
    if (!file.open(QIODevice::ReadOnly) || ::fstat(file.handle(), &before) != 0)
        return forget();
    const QByteArray text = file.readAll();
    struct stat after;
    if (file.error() != QFileDevice::NoError || ::fstat(file.handle(), &after) != 0)
        return forget();
    const Stamp stamp = stampOf(after);
    const qint64 margin = qint64(settleMargin.count()) * 1000000;
    const bool settled = stampOf(before) == stamp && stamp.changed < now - margin
                         && stamp.modified < now - margin;
    // A 64-bit hash of the text tells a text read again from a changed one.
    const size_t hash = qHash(QByteArrayView(text));
    if (!cache.feed || cache.path != path || cache.size != text.size() || cache.hash != hash) {
        // A version still waiting for its release goes before the next one is decoded.
        retired.reset();
        std::shared_ptr<const Feed> previous = std::exchange(cache.feed, makeFeed(text));
        retire(std::move(previous));
    }
    cache.path = path;
    cache.stamp = stamp;
    cache.settled = settled;
    cache.size = text.size();
    cache.hash = hash;
    return cache.feed;
}

WidgetData read()
{
    return current()->data;
}

void setSettleMargin(std::chrono::milliseconds margin)
{
    QMutexLocker locker(&mutex);
    settleMargin = margin;
}

} // namespace WidgetFeed
