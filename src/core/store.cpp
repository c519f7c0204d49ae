#include "core/store.h"

#include "common/atomicfile.h"
#include "common/safefile.h"
#include "common/uuidtext.h"
#include "core/gitmonitor.h"
#include "core/iconcache.h"
#include "core/launcher.h"
#include "core/notifier.h"
#include "core/storefile.h"
#include "core/widgetsync.h"
#include "platform/defaults.h"
#include "platform/hotkeyservice.h"
#include "platform/systemlog.h"
#include "shared/widgetshared.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>

Store::Store(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(filePath)
    , m_disk(filePath)
    , m_watcher(new QFileSystemWatcher(this))
{
    load();
    registerShortcuts();
    persist();
    m_outsideChange.setSingleShot(true);
    m_outsideChange.setInterval(outsideChangeDelay);
    connect(&m_outsideChange, &QTimer::timeout, this, &Store::checkStoreFile);
    // Every event, also of the store's own saves: the file's identity tells them apart.
    const auto changed = [this] { m_outsideChange.start(); };
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, changed);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, changed);
    watch();
}

Store &Store::shared()
{
    static Store *instance = new Store(defaultFilePath());
    return *instance;
}

QString Store::defaultFilePath()
{
    return Defaults::applicationSupportPath() + QStringLiteral("/Zandrit/items.json");
}

QString Store::shortcutName(const QUuid &id)
{
    return QStringLiteral("item-") + UuidText::format(id);
}

void Store::load()
{
    const QFileInfo file(m_filePath);
    // Saves killed before their rename left their temporary files behind.
    AtomicFile::removeLeftovers(file.absolutePath(), {file.fileName()});
    if (const auto container = WidgetShared::containerURL())
        AtomicFile::removeLeftovers(container->toLocalFile(), {WidgetShared::feedFileName});

    const std::optional<QByteArray> text = m_disk.read();
    if (text && !takeContents(*text))
        m_disk.setAside(*text);
}

bool Store::takeContents(const QByteArray &text)
{
    auto contents = StoreFile::decode(text);
    if (!contents)
        return false;
    m_groups = std::move(contents->groups);
    m_items = std::move(contents->items);
    // The file as read, byte for byte; an older copy is never replaced.
    if (contents->layout == 1)
        SafeFile::writeNew(m_filePath + QStringLiteral(".v1.bak"), text);
    return true;
}

void Store::watch()
{
    const QString folder = QFileInfo(m_filePath).absolutePath();
    if (!m_watcher->directories().contains(folder) && QFileInfo(folder).isDir())
        m_watcher->addPath(folder);
    if (!m_watcher->files().contains(m_filePath) && QFileInfo::exists(m_filePath))
        m_watcher->addPath(m_filePath);
}

void Store::checkStoreFile()
{
    watch();
    using Kind = StoreDisk::OutsideChange::Kind;
    const StoreDisk::OutsideChange change = m_disk.readOutsideChange();
    const auto tell = [](const QString &copy) {
        Notifier::post(QCoreApplication::translate(
                           "Zandrit", "Die Datei der Einträge wurde außerhalb von Zandrit "
                                      "geändert und ist nicht lesbar. Zandrit behält die "
                                      "bisherigen Einträge; die geänderte Datei liegt unter „%1“.")
                           .arg(copy));
    };
    switch (change.kind) {
    case Kind::None:
    // The next save fails on it and says so.
    case Kind::Unusable: return;
    case Kind::KeptAside:
        tell(change.asidePath);
        persist();
        return;
    case Kind::Written: break;
    }
    if (!takeContents(change.bytes)) {
        if (const std::optional<QString> copy =
                m_disk.setAside(change.bytes, StoreDisk::Reason::ChangedOutside)) {
            tell(*copy);
            // The file holds the store's entries again.
            persist();
        }
        return;
    }
    SystemLog::shared().write(
        QStringLiteral("Zandrit: Gespeicherte Einträge von außen geändert, übernommen: ")
        + m_filePath);
    IconCache::retainFor(m_items);
    Q_EMIT changed();
    registerShortcuts();
    // Written again only when the file is not as the store writes it (another layout, entries
    // without an id, other spacing): so the ids that the store gave are kept, and two stores
    // that read each other's saves come to rest.
    persist(StoreFile::encode(m_groups, m_items) != change.bytes);
}

void Store::setItems(const QList<LaunchItem> &items)
{
    m_items = items;
    itemsChanged();
}

void Store::itemsChanged()
{
    IconCache::retainFor(m_items);
    Q_EMIT changed();
    registerShortcuts();
    persist();
}

void Store::setGroups(const QList<ItemGroup> &groups)
{
    m_groups = groups;
    Q_EMIT changed();
    persist();
}

std::optional<ItemGroup> Store::group(const LaunchItem &item) const
{
    if (!item.groupID)
        return std::nullopt;
    for (const ItemGroup &group : m_groups) {
        if (group.id == *item.groupID)
            return group;
    }
    return std::nullopt;
}

void Store::removeGroup(const QUuid &id)
{
    QList<LaunchItem> items = m_items;
    for (LaunchItem &item : items) {
        if (item.groupID == id)
            item.groupID.reset();
    }
    setItems(items);
    QList<ItemGroup> groups = m_groups;
    groups.removeIf([&](const ItemGroup &group) { return group.id == id; });
    setGroups(groups);
}

QList<LaunchItem> Store::add(const QList<QUrl> &urls)
{
    QSet<QString> known;
    for (const LaunchItem &item : std::as_const(m_items)) {
        if (!item.appPath.isEmpty())
            known.insert(item.appPath);
        if (!item.filePath.isEmpty())
            known.insert(item.filePath);
    }
    QList<LaunchItem> added;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = localPathOf(url);
        if (known.contains(path))
            continue;
        known.insert(path);
        added.append(LaunchItem::fromDroppedUrl(url));
    }
    // Appended in place: a copy of the whole list would cost as much as the list.
    if (!added.isEmpty()) {
        m_items.append(added);
        itemsChanged();
    }
    return added;
}

void Store::branchesDidChange()
{
    Q_EMIT changed();
    WidgetSync::sync(m_groups, m_items);
}

void Store::registerShortcuts()
{
    HotKeyService &hotKeys = HotKeyService::shared();
    // Whether another writer (the editor's recorder) stored a value since the last pass.
    const bool storedElsewhere =
        &hotKeys != m_hotKeyService || hotKeys.revision() != m_hotKeyRevision;
    const quint64 pass = ++m_shortcutPass;
    for (const LaunchItem &item : std::as_const(m_items)) {
        const auto known = m_knownShortcuts.find(item.id);
        if (known != m_knownShortcuts.end())
            known->pass = pass;
    }
    // The hot keys of entries that are gone are given back first: an entry may have taken over
    // a removed one's combination.
    for (auto known = m_knownShortcuts.begin(); known != m_knownShortcuts.end();) {
        if (known->pass == pass) {
            ++known;
            continue;
        }
        hotKeys.reset({shortcutName(known.key())});
        known = m_knownShortcuts.erase(known);
    }

    // The service's value is compared with the entry's (and replaced when it differs) for every
    // entry whose shortcut is not the one recorded for its id; for every entry when another
    // writer stored a value.
    for (const LaunchItem &item : std::as_const(m_items)) {
        const QUuid &id = item.id;
        if (item.shortcut && !m_handled.contains(id)) {
            m_handled.insert(id);
            QPointer<Store> store(this);
            hotKeys.onKeyUp(shortcutName(id), [store, id] {
                if (!store)
                    return;
                for (const LaunchItem &item : store->items()) {
                    if (item.id == id) {
                        Launcher::run(LaunchItem(item));
                        return;
                    }
                }
            });
        }
        KnownShortcut &known = m_knownShortcuts[id];
        // A new id is recorded with the number 0 until it is compared below.
        if (!storedElsewhere && known.pass == pass && known.shortcut == item.shortcut)
            continue;
        const QString name = shortcutName(id);
        if (hotKeys.shortcut(name) != item.shortcut)
            hotKeys.setShortcut(item.shortcut, name);
        known.shortcut = item.shortcut;
        known.pass = pass;
    }
    m_hotKeyService = &hotKeys;
    m_hotKeyRevision = hotKeys.revision();
}

void Store::persist(bool write)
{
    if (write)
        save();
    // One look at each entry's folder serves the feed and the git refresh.
    GitMonitor::Scan git = GitMonitor::scan(m_items);
    WidgetSync::sync(m_groups, m_items, git);
    GitMonitor::shared().refresh(std::move(git), *this);
}

void Store::save()
{
    QString error;
    QString keptAside;
    if (!QDir().mkpath(QFileInfo(m_filePath).absolutePath()))
        error = QStringLiteral("cannot create folder ") + QFileInfo(m_filePath).absolutePath();
    else
        // Encoded straight into the file: the whole text is never held.
        m_disk.write(
            [this](const AtomicFile::Sink &sink) { StoreFile::encode(m_groups, m_items, sink); },
            &error, &keptAside);
    if (!error.isEmpty())
        SystemLog::shared().write(QStringLiteral("Zandrit: Speichern fehlgeschlagen: ") + error);
    // Another program wrote the file just before this save: its version stays beside it.
    if (!keptAside.isEmpty()) {
        Notifier::post(QCoreApplication::translate(
                           "Zandrit", "Die Datei der Einträge wurde außerhalb von Zandrit "
                                      "geändert, während Zandrit speicherte. Die geänderte Datei "
                                      "liegt unter „%1“.")
                           .arg(keptAside));
    }
    if (m_watcher)
        watch();
}
