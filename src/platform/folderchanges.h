#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

// What happens to the names in one folder, gathered by the system as it happens and handed over
// when the owner asks: no event loop is involved, so whatever was done in the folder before a
// call of take() is in it or in an earlier one. It does not look into subfolders, nor at a
// file changed through a name in another folder (a hard link elsewhere). Any thread, one at a
// time.
class FolderChanges
{
public:
    enum class Kind {
        Created,    // a name made (a file, a folder, a link, a hard link)
        Written,    // a file's bytes written, or a file opened for writing closed
        Attributes, // a name's owner, permissions, times or link count changed
        Removed,    // a name removed
        MovedOut,   // a name renamed away (to another name, perhaps in this folder)
        MovedIn,    // a name that a rename put here
    };
    struct Event
    {
        Kind kind;
        QString name;
        // Pairs the two halves of one rename within the folder: the MovedOut of the old name
        // and the MovedIn of the new one have the same non-zero cookie.
        quint32 cookie = 0;
    };

    virtual ~FolderChanges() = default;

    // The events since the last call, oldest first. `complete` becomes false when events may
    // be missing: the system dropped some, or the folder itself was removed or renamed (the
    // watch follows the folder, not its path, and reports nothing more then).
    virtual QList<Event> take(bool *complete) = 0;

    // A watch on the folder at `path`, a link at that path not followed; nothing when it cannot
    // be made (no such folder, no permission, the system's limits reached).
    static std::unique_ptr<FolderChanges> create(const QString &path);
};

// What happens in many folders at once, through one watch of the system for all of them, each
// folder known by the handle add() gave it; gathered as it happens and handed over when the owner
// asks (as FolderChanges does: whatever was done before a call of take() is in it or in an
// earlier one). Names are the file system's bytes. Any thread, one at a time.
class FolderChangeSet
{
public:
    enum class Kind {
        Created,      // a name made in the folder
        Written,      // a file's bytes written (or cut short), or a file opened for writing closed
        Attributes,   // a name's owner, permissions, times or link count changed
        Removed,      // a name removed
        MovedOut,     // a name renamed away
        MovedIn,      // a name that a rename put here
        FolderAttributes, // the folder's own owner, permissions or times changed
        FolderGone,   // the folder was removed or renamed, its file system unmounted, or its
                      // watch ended: nothing more comes for its handle
    };
    struct Event
    {
        int folder;
        Kind kind;
        QByteArray name; // empty for the folder's own events
    };

    virtual ~FolderChangeSet() = default;

    // Watches the folder at `path` (links followed) and gives its handle; a folder watched
    // already (under any path) gives its handle again. -1 when it cannot be watched; then
    // `limitReached` (when given) tells whether the reason is that the set holds as many folders
    // as it may, or the system's limit for the user is reached.
    virtual int add(const QByteArray &path, bool *limitReached = nullptr) = 0;

    // Ends the watch of the folder with `handle`.
    virtual void remove(int handle) = 0;

    // How many folders are watched now.
    virtual int count() const = 0;

    // The events since the last call, oldest first. `complete` becomes false when the system
    // dropped some (too many waited): then anything may have changed in any folder.
    virtual QList<Event> take(bool *complete) = 0;

    // An empty set that watches at most `limit` folders (-1: a quarter of the system's limit for
    // the user, so that other programs keep theirs); nothing when the system gives no watch.
    static std::unique_ptr<FolderChangeSet> create(int limit = -1);
};

// Whether the table of mounted file systems seen by this process changed since the last call
// (the first call compares with the table as create() found it). Any thread, one at a time.
class MountTableChanges
{
public:
    virtual ~MountTableChanges() = default;
    virtual bool changed() = 0;

    // Nothing when the table cannot be watched: then the owner must assume any call may follow
    // a change.
    static std::unique_ptr<MountTableChanges> create();
};
