#pragma once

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
