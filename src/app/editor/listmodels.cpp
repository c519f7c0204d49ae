#include "app/editor/listmodels.h"

#include "app/editor/editorstate.h"
#include "app/editor/sidebarrow.h"
#include "core/iconcache.h"
#include "core/store.h"

#include <QLocale>
#include <QMimeData>
#include <QSet>

namespace {

QByteArray encodeIds(const QList<QUuid> &ids)
{
    QByteArray text;
    for (const QUuid &id : ids)
        text += id.toByteArray(QUuid::WithoutBraces) + '\n';
    return text;
}

QList<QUuid> decodeIds(const QByteArray &text)
{
    QList<QUuid> ids;
    for (const QByteArray &line : text.split('\n')) {
        const QUuid id = QUuid::fromString(QLatin1StringView(line));
        if (!id.isNull())
            ids.append(id);
    }
    return ids;
}

// The ids of the dragged rows, in row order.
QList<QUuid> draggedIds(const QModelIndexList &indexes, const QList<QUuid> &ids)
{
    QList<int> rows;
    for (const QModelIndex &index : indexes) {
        if (index.isValid() && !rows.contains(index.row()))
            rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    QList<QUuid> result;
    for (const int row : std::as_const(rows))
        result.append(ids.at(row));
    return result;
}

// The positions of `wanted` in `ids`, for those still there.
QList<int> positionsOf(const QList<QUuid> &wanted, const QList<QUuid> &ids)
{
    QList<int> positions;
    for (const QUuid &id : wanted) {
        const qsizetype at = ids.indexOf(id);
        if (at >= 0)
            positions.append(int(at));
    }
    return positions;
}

// Where a drop lands between rows: before `row`, before the row dropped on, or at the end.
int destination(int row, const QModelIndex &parent, int rowCount)
{
    if (row >= 0)
        return row;
    return parent.isValid() ? parent.row() : rowCount;
}

bool hasFileUrl(const QMimeData *data)
{
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.cbegin(), urls.cend(),
                       [](const QUrl &url) { return url.isLocalFile(); });
}

constexpr Qt::DropActions anyDrop = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

} // namespace

IdListModel::IdListModel(const char *dragType, const QStringList &dropTypes, QObject *parent)
    : QAbstractListModel(parent)
    , m_dragType(dragType)
    , m_dropTypes(dropTypes)
{
}

int IdListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

QStringList IdListModel::mimeTypes() const
{
    return m_dropTypes;
}

QMimeData *IdListModel::mimeData(const QModelIndexList &indexes) const
{
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(m_dragType), encodeIds(draggedIds(indexes, m_ids)));
    return data;
}

Qt::DropActions IdListModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions IdListModel::supportedDropActions() const
{
    return anyDrop;
}

void IdListModel::showRows(QList<QUuid> ids, const std::function<void()> &apply)
{
    if (ids == m_ids) {
        // The same rows (the usual case while a form is typed in): only their content may
        // have changed.
        apply();
        if (!m_ids.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_ids.size()) - 1));
        return;
    }
    beginResetModel();
    m_ids = std::move(ids);
    apply();
    endResetModel();
}

QList<int> IdListModel::draggedRows(const QMimeData *data, const char *type) const
{
    return positionsOf(decodeIds(data->data(QString::fromLatin1(type))), m_ids);
}

ItemListModel::ItemListModel(EditorState &state, QObject *parent)
    : IdListModel(
        EditorMime::entries,
        {QString::fromLatin1(EditorMime::entries), QString::fromLatin1(EditorMime::uriList)},
        parent)
    , m_state(state)
{
    refresh();
    connect(&state.store(), &Store::changed, this, &ItemListModel::refresh);
    connect(&state, &EditorState::filterChanged, this, &ItemListModel::refresh);
}

void ItemListModel::refresh()
{
    const QList<LaunchItem> &items = m_state.store().items();
    QList<qsizetype> rows = m_state.visibleIndices();
    QList<QUuid> ids;
    ids.reserve(rows.size());
    for (const qsizetype row : std::as_const(rows))
        ids.append(items.at(row).id);
    showRows(std::move(ids), [&] { m_rows = std::move(rows); });
}

QVariant ItemListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Store &store = m_state.store();
    const LaunchItem &item = store.items().at(m_rows.at(index.row()));
    switch (role) {
    case Qt::DisplayRole: return item.name;
    case Qt::DecorationRole: return IconCache::icon(item.iconSourcePath(), 16);
    case SidebarRow::IdRole: return item.id;
    case SidebarRow::SuffixRole: return item.autoStart ? QStringLiteral("  \u23F5") : QVariant();
    case SidebarRow::TrailingSymbolRole:
        if (const auto group = store.group(item))
            return group->symbol;
        return {};
    case SidebarRow::TrailingToolTipRole:
        if (const auto group = store.group(item))
            return group->name;
        return {};
    default: return {};
    }
}

Qt::ItemFlags ItemListModel::flags(const QModelIndex &index) const
{
    // Drops land between rows (the root takes them), never on a row.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

bool ItemListModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int,
                                    const QModelIndex &) const
{
    if (!data)
        return false;
    if (data->hasFormat(QString::fromLatin1(EditorMime::entries)))
        return true;
    return hasFileUrl(data);
}

bool ItemListModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                 const QModelIndex &parent)
{
    if (!data || action == Qt::IgnoreAction)
        return false;
    if (data->hasFormat(QString::fromLatin1(EditorMime::entries))) {
        const QList<int> sources = draggedRows(data, EditorMime::entries);
        if (sources.isEmpty())
            return false;
        m_state.moveVisible(sources, destination(row, parent, rowCount()));
        return true;
    }
    // The position of a file drop plays no part: new entries go to the end.
    return m_state.dropUrls(data->urls());
}

GroupListModel::GroupListModel(EditorState &state, QObject *parent)
    : IdListModel(EditorMime::groups, {QString::fromLatin1(EditorMime::groups)}, parent)
    , m_state(state)
{
    refresh();
    connect(&state.store(), &Store::changed, this, &GroupListModel::refresh);
}

void GroupListModel::refresh()
{
    QHash<QUuid, int> counts;
    for (const LaunchItem &item : m_state.store().items()) {
        if (item.groupID)
            ++counts[*item.groupID];
    }
    QList<QUuid> ids;
    for (const ItemGroup &group : m_state.store().groups())
        ids.append(group.id);
    showRows(std::move(ids), [&] { m_counts = std::move(counts); });
}

QVariant GroupListModel::data(const QModelIndex &index, int role) const
{
    const QList<ItemGroup> &groups = m_state.store().groups();
    if (!index.isValid() || index.row() >= groups.size())
        return {};
    const ItemGroup &group = groups.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return group.name;
    case SidebarRow::IdRole: return group.id;
    case SidebarRow::LeadingSymbolRole: return group.symbol;
    case SidebarRow::TrailingTextRole:
        return QLocale(QLocale::German, QLocale::Germany).toString(m_counts.value(group.id));
    default: return {};
    }
}

Qt::ItemFlags GroupListModel::flags(const QModelIndex &index) const
{
    // Groups dropped on a row go before it.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

bool GroupListModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int,
                                     const QModelIndex &) const
{
    // Only the list's own groups: entries never go into a group by a drag.
    return data && data->hasFormat(QString::fromLatin1(EditorMime::groups));
}

bool GroupListModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                  const QModelIndex &parent)
{
    if (action == Qt::IgnoreAction || !canDropMimeData(data, action, row, column, parent))
        return false;
    const QList<int> sources = draggedRows(data, EditorMime::groups);
    if (sources.isEmpty())
        return false;
    m_state.moveGroups(sources, destination(row, parent, rowCount()));
    return true;
}
