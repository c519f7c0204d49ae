#include "core/store.h"

#include "common/atomicfile.h"
#include "common/safefile.h"
#include "common/uuidtext.h"
#include "core/gitmonitor.h"
#include "core/iconcache.h"
#include "core/launcher.h"
#include "core/storefile.h"
#include "core/widgetsync.h"
#include "platform/defaults.h"
#include "platform/hotkeyservice.h"
#include "platform/systemlog.h"
#include "shared/widgetshared.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

Store::Store(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(filePath)
    , m_disk(filePath)
{
    load();
    registerShortcuts();
    persist();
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
    if (!text)
        return;
    if (auto contents = StoreFile::decode(*text)) {
        m_groups = std::move(contents->groups);
        m_items = std::move(contents->items);
        // The file as read, byte for byte; an older copy is never replaced.
        if (contents->layout == 1)
            SafeFile::writeNew(m_filePath + QStringLiteral(".v1.bak"), *text);
        return;
    }
    m_disk.setAside(*text);
}

void Store::setItems(const QList<LaunchItem> &items)
{
    m_items = items;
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
    if (!added.isEmpty())
        setItems(m_items + added);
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
    QSet<QUuid> ids;
    for (const LaunchItem &item : std::as_const(m_items))
        ids.insert(item.id);

    for (const QUuid &id : std::as_const(m_registered)) {
        if (!ids.contains(id))
            hotKeys.reset({shortcutName(id)});
    }
    for (const QUuid &id : std::as_const(ids)) {
        if (m_registered.contains(id))
            continue;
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
    m_registered = ids;

    for (const LaunchItem &item : std::as_const(m_items)) {
        const QString name = shortcutName(item.id);
        if (hotKeys.shortcut(name) != item.shortcut)
            hotKeys.setShortcut(item.shortcut, name);
    }
}

void Store::persist()
{
    save();
    WidgetSync::sync(m_groups, m_items);
    GitMonitor::shared().refresh(m_items, *this);
}

void Store::save()
{
    QString error;
    if (!QDir().mkpath(QFileInfo(m_filePath).absolutePath()))
        error = QStringLiteral("cannot create folder ") + QFileInfo(m_filePath).absolutePath();
    else
        m_disk.write(StoreFile::encode(m_groups, m_items), &error);
    if (!error.isEmpty())
        SystemLog::shared().write(QStringLiteral("Zandrit: Speichern fehlgeschlagen: ") + error);
}
