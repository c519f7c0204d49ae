#include "platform/folderchanges.h"

#include <QFile>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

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
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            if (length < 0 && errno == EINTR)
                continue;
            if (length <= 0)
                break;
            for (ssize_t offset = 0; offset < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
                offset += ssize_t(sizeof(inotify_event)) + event->len;
                take(*event, events);
            }
        }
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
        const auto add = [&](Kind kind) { events.append({kind, name, event.cookie}); };
        if (event.mask & IN_CREATE)
            add(Kind::Created);
        if (event.mask & (IN_MODIFY | IN_CLOSE_WRITE))
            add(Kind::Written);
        if (event.mask & IN_ATTRIB)
            add(Kind::Attributes);
        if (event.mask & IN_DELETE)
            add(Kind::Removed);
        if (event.mask & IN_MOVED_FROM)
            add(Kind::MovedOut);
        if (event.mask & IN_MOVED_TO)
            add(Kind::MovedIn);
    }

    int m_fd;
    int m_descriptor;
    // Once events were lost, every later take() says so: the watch may no longer see the folder.
    bool m_lost = false;
};

} // namespace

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
