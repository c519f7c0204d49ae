#include "core/store.h"

#include "common/atomicfile.h"
#include "common/uuidtext.h"
#include "core/gitmonitor.h"
#include "core/iconcache.h"
#include "core/launcher.h"
#include "core/storefile.h"
#include "core/widgetsync.h"
#include "platform/defaults.h"
#include "platform/hotkeyservice.h"
#include "platform/systemlog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

Store::Store(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(filePath)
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
    QFile file(m_filePath);
    if (!file.exists())
        return;
    QByteArray text;
    if (file.open(QIODevice::ReadOnly))
        text = file.readAll();
    if (file.error() == QFileDevice::NoError) {
        if (auto contents = StoreFile::decode(text)) {
            m_groups = std::move(contents->groups);
            m_items = std::move(contents->items);
            if (contents->layout == 1) {
                // QFile::copy never replaces an existing file, which keeps an older backup.
                QFile::copy(m_filePath, m_filePath + QStringLiteral(".v1.bak"));
            }
            return;
        }
    }
    setAsideUnreadable();
}

void Store::setAsideUnreadable()
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = m_filePath + QStringLiteral(".corrupt-") + stamp;
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString target =
            attempt == 1 ? base : base + QLatin1Char('-') + QString::number(attempt);
        if (QFileInfo::exists(target))
            continue;
        if (QFile::copy(m_filePath, target)) {
            SystemLog::shared().write(
                QStringLiteral("Zandrit: Gespeicherte Einträge nicht lesbar, Kopie: ") + target);
            return;
        }
        break;
    }
    // Without a copy the file is the only place the user's entries may still be recovered from.
    m_saveBlocked = true;
    SystemLog::shared().write(
        QStringLiteral("Zandrit: Gespeicherte Einträge nicht lesbar und nicht kopierbar, "
                       "die Datei bleibt unverändert: ")
        + m_filePath);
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
    if (m_saveBlocked) {
        error = QStringLiteral("unreadable store file kept unchanged: ") + m_filePath;
    } else if (!QDir().mkpath(QFileInfo(m_filePath).absolutePath())) {
        error = QStringLiteral("cannot create folder ") + QFileInfo(m_filePath).absolutePath();
    } else {
        AtomicFile::write(m_filePath, StoreFile::encode(m_groups, m_items), &error);
    }
    if (!error.isEmpty())
        SystemLog::shared().write(QStringLiteral("Zandrit: Speichern fehlgeschlagen: ") + error);
}
