#pragma once

// Counts how often a file is opened, as the kernel reports it (inotify): the events are queued
// while the open call runs, so they are there as soon as the code under test returns. Closes are
// watched too: the kernel merges an event with an equal one just before it, and an open between
// two closes is never merged.

#include <QFile>
#include <QString>
#include <sys/inotify.h>
#include <unistd.h>

class FileOpens
{
public:
    // Watches the file at `path` (the file itself: a rename over the path is not followed).
    explicit FileOpens(const QString &path)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            m_watch = ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_CLOSE);
    }
    ~FileOpens()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileOpens(const FileOpens &) = delete;
    FileOpens &operator=(const FileOpens &) = delete;

    bool isValid() const { return m_fd >= 0 && m_watch >= 0; }

    // The opens reported since the last call.
    int take()
    {
        int opens = 0;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t size = ::read(m_fd, buffer, sizeof buffer);
            if (size <= 0)
                return opens;
            for (const char *p = buffer; p < buffer + size;) {
                const auto *event = reinterpret_cast<const inotify_event *>(p);
                if (event->mask & IN_OPEN)
                    ++opens;
                p += sizeof(inotify_event) + event->len;
            }
        }
    }

private:
    int m_fd = -1;
    int m_watch = -1;
};
