#include "platform/directorywatch.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSocketNotifier>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

class InotifyWatch;

constexpr uint32_t watchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO
                                   | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// One inotify instance for the whole process (their number per user is small), read on the
// main thread. Two watches of one directory (two paths of the same inode) share the kernel's
// watch descriptor.
class Inotify
{
public:
    static Inotify &shared()
    {
        static Inotify *instance = new Inotify;
        return *instance;
    }

    // The watch descriptor for `path`, or -1.
    int add(const QString &path, InotifyWatch *watch);
    // `watch` is being destroyed; `descriptor` is its kernel watch, or -1 when gone.
    void remove(int descriptor, InotifyWatch *watch);

private:
    bool open();
    void readEvents();
    void deliver(int descriptor, bool gone);
    void deliverToAll();

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QHash<int, QList<InotifyWatch *>> m_watches;
    QSet<InotifyWatch *> m_live;
};

class InotifyWatch final : public DirectoryWatch
{
public:
    explicit InotifyWatch(std::function<void()> onEvent)
        : m_onEvent(std::move(onEvent))
    {
    }

    ~InotifyWatch() override { Inotify::shared().remove(m_descriptor, this); }

    bool isActive() const override { return m_descriptor >= 0; }

    void attach(int descriptor) { m_descriptor = descriptor; }
    // The directory went away: the kernel's watch is gone with it.
    void detach() { m_descriptor = -1; }
    void notify() const { m_onEvent(); }

private:
    std::function<void()> m_onEvent;
    int m_descriptor = -1;
};

bool Inotify::open()
{
    if (m_fd >= 0)
        return true;
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return false;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { readEvents(); });
    return true;
}

int Inotify::add(const QString &path, InotifyWatch *watch)
{
    // A failed start of inotify (too many instances) is tried again at the next watch.
    if (!open())
        return -1;
    const int descriptor =
        ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), watchedEvents);
    if (descriptor < 0)
        return -1;
    m_watches[descriptor].append(watch);
    m_live.insert(watch);
    return descriptor;
}

void Inotify::remove(int descriptor, InotifyWatch *watch)
{
    m_live.remove(watch);
    const auto it = m_watches.find(descriptor);
    if (it == m_watches.end())
        return;
    it->removeOne(watch);
    if (it->isEmpty()) {
        m_watches.erase(it);
        ::inotify_rm_watch(m_fd, descriptor);
    }
}

void Inotify::readEvents()
{
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            return;
        // First the descriptors in the order of their events, each once, then the callbacks,
        // which may cancel watches.
        QList<std::pair<int, bool>> touched;
        bool overflow = false;
        for (ssize_t offset = 0; offset < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event)) + event->len;
            if (event->mask & IN_Q_OVERFLOW) {
                overflow = true;
                continue;
            }
            const bool gone = event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED);
            const bool reported = event->mask & ~(IN_IGNORED | IN_ISDIR);
            auto known = std::find_if(touched.begin(), touched.end(),
                                      [&](const auto &t) { return t.first == event->wd; });
            if (known == touched.end()) {
                if (reported || gone)
                    touched.append({event->wd, gone});
            } else {
                known->second = known->second || gone;
            }
        }
        if (overflow)
            deliverToAll();
        for (const auto &[descriptor, gone] : touched)
            deliver(descriptor, gone);
    }
}

void Inotify::deliver(int descriptor, bool gone)
{
    const QList<InotifyWatch *> watches = m_watches.value(descriptor);
    if (gone) {
        // A moved directory would go on reporting from its new place: the watch is for the path.
        m_watches.remove(descriptor);
        ::inotify_rm_watch(m_fd, descriptor);
        for (InotifyWatch *watch : watches)
            watch->detach();
    }
    for (InotifyWatch *watch : watches) {
        // An earlier callback may have cancelled a later watch.
        if (m_live.contains(watch))
            watch->notify();
    }
}

void Inotify::deliverToAll()
{
    const QList<int> descriptors = m_watches.keys();
    for (int descriptor : descriptors)
        deliver(descriptor, false);
}

} // namespace

std::unique_ptr<DirectoryWatch> DirectoryWatch::create(const QString &path,
                                                       std::function<void()> onEvent)
{
    auto watch = std::make_unique<InotifyWatch>(std::move(onEvent));
    const int descriptor = Inotify::shared().add(path, watch.get());
    if (descriptor < 0)
        return nullptr;
    watch->attach(descriptor);
    return watch;
}
