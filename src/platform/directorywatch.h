#pragma once

#include <QString>
#include <functional>
#include <memory>

// A watch on one directory: it reports entries created, deleted or moved in or out of it, and
// the directory itself deleted or moved. It does not look into subdirectories. Destroying the
// watch cancels it.
class DirectoryWatch
{
public:
    virtual ~DirectoryWatch() = default;

    // False once the directory was deleted or moved away: the watch then reports nothing more.
    virtual bool isActive() const = 0;

    // A watch on the directory at `path` that calls `onEvent` on the main thread for every
    // event; nothing when it cannot be made (no such directory, no permission, the system's
    // limit of watches reached). Main thread only.
    static std::unique_ptr<DirectoryWatch> create(const QString &path,
                                                  std::function<void()> onEvent);
};
