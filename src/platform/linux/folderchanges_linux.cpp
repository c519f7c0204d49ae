#include "platform/folderchanges.h"

#include <QFile>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Reads every event waiting on the inotify instance `fd` (opened non-blocking) and hands each
// to `handle`, without waiting for more.
template <typename Handle>
void readEvents(int fd, Handle handle)
{
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t length = ::read(fd, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            return;
        for (ssize_t offset = 0; offset < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event)) + event->len;
            handle(*event);
        }
    }
}

// Hands `add` each change of a name in the folder that `mask` reports, in the order they are
// told: made, written, attributes, removed, renamed away, renamed here.
template <typename Kind, typename Add>
void addNameChanges(uint32_t mask, Add add)
{
    if (mask & IN_CREATE)
        add(Kind::Created);
    if (mask & (IN_MODIFY | IN_CLOSE_WRITE))
        add(Kind::Written);
    if (mask & IN_ATTRIB)
        add(Kind::Attributes);
    if (mask & IN_DELETE)
        add(Kind::Removed);
    if (mask & IN_MOVED_FROM)
        add(Kind::MovedOut);
    if (mask & IN_MOVED_TO)
        add(Kind::MovedIn);
}

constexpr uint32_t watchedEvents = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE
                                   | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF
                                   | IN_ONLYDIR | IN_DONT_FOLLOW;

// An inotify instance of its own, read only when asked, so that no other watch's events mix in
// and nothing waits for the event loop.
class InotifyFolderChanges final : public FolderChanges
{
public:
    InotifyFolderChanges(int fd, int descriptor)
        : m_fd(fd)
        , m_descriptor(descriptor)
    {
    }

    ~InotifyFolderChanges() override { ::close(m_fd); }

    QList<Event> take(bool *complete) override
    {
        *complete = !m_lost;
        QList<Event> events;
        readEvents(m_fd, [&](const inotify_event &event) { take(event, events); });
        if (m_lost)
            *complete = false;
        return events;
    }

private:
    void take(const inotify_event &event, QList<Event> &events)
    {
        if (event.mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)
            || event.wd != m_descriptor) {
            m_lost = true;
            return;
        }
        if (event.len == 0)
            return;
        const QString name = QFile::decodeName(QByteArray(event.name));
        addNameChanges<Kind>(event.mask, [&](Kind kind) {
            events.append({kind, name, event.cookie});
        });
    }

    int m_fd;
    int m_descriptor;
    // Once events were lost, every later take() says so: the watch may no longer see the folder.
    bool m_lost = false;
};

} // namespace

namespace {

// A file's bytes written or cut short count as well as a close after writing: a file cut short
// through its path is never opened, and a writer may keep its file open.
constexpr uint32_t setEvents = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE
                               | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF
                               | IN_ONLYDIR;

// The system's limit of watched folders for the user; a modest one when it cannot be read.
int systemWatchLimit()
{
    QFile file(QStringLiteral("/proc/sys/fs/inotify/max_user_watches"));
    if (!file.open(QIODevice::ReadOnly))
        return 8192;
    bool ok = false;
    const int limit = file.readLine(32).trimmed().toInt(&ok);
    return ok && limit > 0 ? limit : 8192;
}

class InotifyFolderChangeSet final : public FolderChangeSet
{
public:
    InotifyFolderChangeSet(int fd, int limit)
        : m_fd(fd)
        , m_limit(limit)
    {
    }

    ~InotifyFolderChangeSet() override { ::close(m_fd); }

    int add(const QByteArray &path, bool *limitReached) override
    {
        if (limitReached)
            *limitReached = false;
        if (m_watched.size() >= m_limit) {
            if (limitReached)
                *limitReached = true;
            return -1;
        }
        const int handle = ::inotify_add_watch(m_fd, path.constData(), setEvents);
        if (handle < 0) {
            if (limitReached)
                *limitReached = errno == ENOSPC;
            return -1;
        }
        m_watched.insert(handle);
        return handle;
    }

    void remove(int handle) override
    {
        if (m_watched.remove(handle))
            ::inotify_rm_watch(m_fd, handle);
    }

    int count() const override { return int(m_watched.size()); }

    QList<Event> take(bool *complete) override
    {
        *complete = true;
        QList<Event> events;
        readEvents(m_fd, [&](const inotify_event &event) {
            if (event.mask & IN_Q_OVERFLOW)
                *complete = false;
            else
                take(event, events);
        });
        return events;
    }

private:
    void take(const inotify_event &event, QList<Event> &events)
    {
        if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
            // The system ends the watch itself after these (IN_IGNORED follows).
            if (event.mask & (IN_IGNORED | IN_UNMOUNT))
                m_watched.remove(event.wd);
            events.append({event.wd, Kind::FolderGone, {}});
            return;
        }
        // The name is padded with NULs.
        const QByteArray name = event.len ? QByteArray(event.name) : QByteArray();
        const auto add = [&](Kind kind) { events.append({event.wd, kind, name}); };
        if (name.isEmpty()) {
            if (event.mask & IN_ATTRIB)
                add(Kind::FolderAttributes);
            return;
        }
        addNameChanges<Kind>(event.mask, add);
    }

    int m_fd;
    int m_limit;
    QSet<int> m_watched;
};

class ProcMountTableChanges final : public MountTableChanges
{
public:
    explicit ProcMountTableChanges(int fd)
        : m_fd(fd)
    {
    }

    ~ProcMountTableChanges() override { ::close(m_fd); }

    bool changed() override
    {
        // The system reports a change once per open file, at the first poll after it.
        pollfd check{m_fd, POLLPRI, 0};
        int ready;
        do {
            ready = ::poll(&check, 1, 0);
        } while (ready < 0 && errno == EINTR);
        return ready != 0 && (ready < 0 || (check.revents & (POLLPRI | POLLERR)));
    }

private:
    int m_fd;
};

} // namespace

std::unique_ptr<FolderChangeSet> FolderChangeSet::create(int limit)
{
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::make_unique<InotifyFolderChangeSet>(fd, limit < 0 ? systemWatchLimit() / 4
                                                                  : limit);
}

std::unique_ptr<MountTableChanges> MountTableChanges::create()
{
    const int fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::make_unique<ProcMountTableChanges>(fd);
}

std::unique_ptr<FolderChanges> FolderChanges::create(const QString &path)
{
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return nullptr;
    const int descriptor =
        ::inotify_add_watch(fd, QFile::encodeName(path).constData(), watchedEvents);
    if (descriptor < 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<InotifyFolderChanges>(fd, descriptor);
}
