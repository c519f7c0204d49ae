#include "app/editor/editorstate.h"

#include "app/editor/listmoves.h"
#include "core/store.h"

#include <QSet>

namespace {

QSet<QUuid> groupIds(const QList<ItemGroup> &groups)
{
    QSet<QUuid> ids;
    for (const ItemGroup &group : groups)
        ids.insert(group.id);
    return ids;
}

bool passes(const GroupFilter &filter, const LaunchItem &item, const QSet<QUuid> &groups)
{
    switch (filter.kind) {
    case GroupFilter::Kind::All: return true;
    case GroupFilter::Kind::Group: return item.groupID == filter.group;
    case GroupFilter::Kind::None: return !item.groupID || !groups.contains(*item.groupID);
    }
    return true;
}

// The element now at `index`, else the last one, else nothing.
template <typename T>
std::optional<QUuid> successor(const QList<T> &list, qsizetype index)
{
    if (list.isEmpty())
        return std::nullopt;
    return list.at(std::min(index, list.size() - 1)).id;
}

} // namespace

EditorState::EditorState(Store &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
}

void EditorState::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    Q_EMIT modeChanged();
}

void EditorState::setSelection(const std::optional<QUuid> &id)
{
    if (id == m_selection)
        return;
    m_selection = id;
    Q_EMIT selectionChanged();
}

void EditorState::setGroupSelection(const std::optional<QUuid> &id)
{
    if (id == m_groupSelection)
        return;
    m_groupSelection = id;
    Q_EMIT groupSelectionChanged();
}

void EditorState::setFilter(const GroupFilter &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    Q_EMIT filterChanged();
}

bool EditorState::matches(const LaunchItem &item) const
{
    return passes(m_filter, item, groupIds(m_store.groups()));
}

QList<qsizetype> EditorState::visibleIndices() const
{
    const QSet<QUuid> groups = groupIds(m_store.groups());
    const QList<LaunchItem> &items = m_store.items();
    QList<qsizetype> indices;
    indices.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (passes(m_filter, items.at(i), groups))
            indices.append(i);
    }
    return indices;
}

void EditorState::moveVisible(const QList<int> &sources, int destination)
{
    m_store.setItems(
        ListMoves::moveWithin(m_store.items(), visibleIndices(), sources, destination));
}

void EditorState::moveGroups(const QList<int> &sources, int destination)
{
    m_store.setGroups(ListMoves::move(m_store.groups(), sources, destination));
}

std::optional<QUuid> EditorState::filterGroup() const
{
    if (m_filter.kind == GroupFilter::Kind::Group)
        return m_filter.group;
    return std::nullopt;
}

bool EditorState::dropUrls(const QList<QUrl> &urls)
{
    QList<LaunchItem> added;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        LaunchItem item = LaunchItem::fromDroppedUrl(url);
        item.groupID = filterGroup();
        added.append(item);
    }
    if (added.isEmpty())
        return false;
    m_store.setItems(m_store.items() + added);
    setSelection(added.last().id);
    return true;
}

void EditorState::addItem()
{
    LaunchItem item;
    item.groupID = filterGroup();
    m_store.setItems(m_store.items() + QList<LaunchItem>{item});
    setSelection(item.id);
}

void EditorState::removeSelectedItem()
{
    if (!m_selection)
        return;
    QList<LaunchItem> items = m_store.items();
    const auto found = std::find_if(items.cbegin(), items.cend(),
                                    [&](const LaunchItem &item) { return item.id == m_selection; });
    if (found == items.cend())
        return;
    const qsizetype index = found - items.cbegin();
    items.removeAt(index);
    m_store.setItems(items);
    setSelection(successor(m_store.items(), index));
}

void EditorState::addGroup()
{
    const ItemGroup group; // "Neue Gruppe", as resolved now, with the symbol "folder"
    m_store.setGroups(m_store.groups() + QList<ItemGroup>{group});
    setGroupSelection(group.id);
}

void EditorState::removeSelectedGroup()
{
    if (!m_groupSelection)
        return;
    const QList<ItemGroup> &groups = m_store.groups();
    const auto found = std::find_if(groups.cbegin(), groups.cend(), [&](const ItemGroup &group) {
        return group.id == m_groupSelection;
    });
    if (found == groups.cend())
        return;
    const qsizetype index = found - groups.cbegin();
    m_store.removeGroup(*m_groupSelection);
    setGroupSelection(successor(m_store.groups(), index));
}
