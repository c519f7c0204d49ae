#pragma once

#include "core/launchitem.h"
#include "core/storedisk.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <chrono>
#include <optional>

class HotKeyService;
class QFileSystemWatcher;

// The single owner of the entries and groups. Every change is saved at once: there is no save
// on quit. After each save the widget feed is written and a git refresh is requested. Every
// entry's hot key is kept in step with the entries. The store file is watched: a version that
// another program writes (a hand edit) becomes the current store when it loads, and is kept
// aside, with a notification, when it does not. Main thread only.
class Store : public QObject
{
    Q_OBJECT
public:
    // Loads the store file at `filePath` (see load order in the constructor's definition).
    explicit Store(const QString &filePath, QObject *parent = nullptr);

    // The process-wide store at the default location, made on first use and never destroyed.
    static Store &shared();

    // ~/.local/share/Zandrit/items.json, following XDG_DATA_HOME.
    static QString defaultFilePath();

    const QString &filePath() const { return m_filePath; }

    const QList<LaunchItem> &items() const { return m_items; }
    // Replaces the whole list (also with an equal one), re-binds hot keys and persists.
    void setItems(const QList<LaunchItem> &items);

    const QList<ItemGroup> &groups() const { return m_groups; }
    // Replaces the whole list (also with an equal one) and persists.
    void setGroups(const QList<ItemGroup> &groups);

    // The first group whose id is the entry's group id; nothing when there is none.
    std::optional<ItemGroup> group(const LaunchItem &item) const;

    // Ungroups the group's entries, then removes the group; saves twice.
    void removeGroup(const QUuid &id);

    // Appends one new entry per file URL whose path no entry has yet, in one assignment.
    // Returns the new entries (empty: nothing was saved).
    QList<LaunchItem> add(const QList<QUrl> &urls);

    // add(), then one notification about the outcome.
    void addAndNotify(const QList<QUrl> &urls);

    // Tells observers to redraw (branches or git counts changed) and rewrites the widget feed,
    // without saving.
    void branchesDidChange();

    // The hot-key name of an entry: "item-" and its upper-case id.
    static QString shortcutName(const QUuid &id);

    // How long the store file must stay unchanged after another program changed it before it
    // is read (a writer may take several steps).
    static constexpr std::chrono::milliseconds outsideChangeDelay{250};

    // Looks at the store file now, as the watch does a moment after each event: takes over
    // what another program wrote there, or keeps it aside when it does not load. The store's
    // own saves are nothing to take over.
    void checkStoreFile();

Q_SIGNALS:
    // After each change of either list, and after branchesDidChange().
    void changed();

private:
    void load();
    // Takes the lists of a store file's text; false when it does not load.
    bool takeContents(const QByteArray &text);
    // After the entries changed: keeps their icons, tells observers, re-binds hot keys and
    // persists.
    void itemsChanged();
    void registerShortcuts();
    void persist(bool write = true);
    void save();
    // Watches the store file and its folder (again, after either was replaced).
    void watch();

    QString m_filePath;
    QList<LaunchItem> m_items;
    QList<ItemGroup> m_groups;
    // Per id of the entries of the last pass of registerShortcuts(), the shortcut this store
    // last found or stored in the hot-key service (with the service's revision after that pass:
    // an entry whose shortcut is still the one recorded is not looked up again while nothing
    // else stored a value), and the number of the pass that last saw the id.
    struct KnownShortcut
    {
        std::optional<KeyCombo> shortcut;
        quint64 pass = 0;
    };
    QHash<QUuid, KnownShortcut> m_knownShortcuts;
    quint64 m_shortcutPass = 0;
    // The ids that have a key-up handler in the service: those that ever had a shortcut. Only a
    // stored shortcut makes a key that can be released, and the service keeps a handler for
    // good, so an id gets one handler once.
    QSet<QUuid> m_handled;
    const HotKeyService *m_hotKeyService = nullptr;
    quint64 m_hotKeyRevision = 0;
    // Reads the file, keeps aside what cannot be loaded and replaces it only when it is unchanged.
    StoreDisk m_disk;
    QFileSystemWatcher *m_watcher = nullptr;
    // Waits for the store file to stay unchanged after an event of the watch.
    QTimer m_outsideChange;
};
