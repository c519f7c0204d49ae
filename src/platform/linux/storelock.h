#pragma once

#include <QString>

// The lock beside a store file ("items.json.lock"): an exclusive flock on an open file, which the
// kernel releases when the holding process ends however it ends, so a crash leaves no stale
// lock. Its descriptor is closed on exec, so programs started from Zandrit never hold it. The
// holder writes a record into the file: its process id and the path of the socket where later
// starts reach it (empty when it has none). Whoever takes the lock first clears what an ended
// holder left there, so a record is always the current holder's.
class StoreLock
{
public:
    enum class State {
        Taken,       // this object holds the lock until it is destroyed (or the process ends)
        Held,        // another process holds it; holderSocketPath() says where it listens
        Unavailable, // no lock could be made at all; error() says why
    };

    // Tries to take the lock of the store file at `storeFilePath`, making its folder when
    // missing. When another process holds it, waits a bounded time for that process's record.
    explicit StoreLock(const QString &storeFilePath);
    ~StoreLock();
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

    State state() const { return m_state; }
    // Why the lock is Unavailable, or (when Held) why the holder's record could not be read.
    const QString &error() const { return m_error; }
    // The lock file's path.
    const QString &path() const { return m_path; }

    // Taken only: records this process and the socket it listens on (may be empty).
    bool writeRecord(const QString &socketPath);

    // Held only: the holder's process id and socket path from its record (0 and empty when the
    // holder wrote none in time).
    qint64 holderPid() const { return m_holderPid; }
    const QString &holderSocketPath() const { return m_holderSocketPath; }

private:
    bool readRecord();

    QString m_path;
    int m_fd = -1;
    State m_state = State::Unavailable;
    QString m_error;
    qint64 m_holderPid = 0;
    QString m_holderSocketPath;
};
