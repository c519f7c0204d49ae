#include "widget/widgetfeed.h"

#include "shared/widgetshared.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QMutex>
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

std::shared_ptr<const Feed> emptyFeed()
{
    static const auto empty = std::make_shared<const Feed>();
    return empty;
}

std::shared_ptr<const Feed> makeFeed(const QByteArray &text)
{
    auto feed = std::make_shared<Feed>();
    feed->data = WidgetData::decode(text).value_or(WidgetData());
    feed->groupIds.reserve(feed->data.groups.size());
    for (const WidgetGroup &group : std::as_const(feed->data.groups))
        feed->groupIds.insert(group.id);
    return feed;
}

std::shared_ptr<const Feed> forget()
{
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
    if (!cache.feed || cache.path != path || cache.size != text.size() || cache.hash != hash)
        cache.feed = makeFeed(text);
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
