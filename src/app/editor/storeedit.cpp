#include "app/editor/storeedit.h"

#include "core/store.h"

namespace StoreEdit {
namespace {

template <typename T>
qsizetype indexOf(const QList<T> &list, const QUuid &id)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).id == id)
            return i;
    }
    return -1;
}

template <typename T>
std::optional<T> find(const QList<T> &list, const QUuid &id)
{
    const qsizetype index = indexOf(list, id);
    return index < 0 ? std::nullopt : std::optional<T>(list.at(index));
}

template <typename T>
std::optional<QList<T>> replaced(const QList<T> &list, const T &element)
{
    const qsizetype index = indexOf(list, element.id);
    if (index < 0)
        return std::nullopt;
    QList<T> copy = list;
    copy[index] = element;
    return copy;
}

// Reads `id` from `read`, changes and writes it back.
template <typename T, typename Read>
void editOne(Store &store, const QUuid &id, Read read, const std::function<void(T &)> &change)
{
    std::optional<T> element = read(store, id);
    if (!element)
        return;
    change(*element);
    write(store, *element);
}

} // namespace

std::optional<LaunchItem> item(const Store &store, const QUuid &id)
{
    return find(store.items(), id);
}

bool write(Store &store, const LaunchItem &item)
{
    const auto items = replaced(store.items(), item);
    if (items)
        store.setItems(*items);
    return items.has_value();
}

std::optional<ItemGroup> group(const Store &store, const QUuid &id)
{
    return find(store.groups(), id);
}

bool write(Store &store, const ItemGroup &group)
{
    const auto groups = replaced(store.groups(), group);
    if (groups)
        store.setGroups(*groups);
    return groups.has_value();
}

void editItem(Store &store, const QUuid &id, const std::function<void(LaunchItem &)> &change)
{
    editOne<LaunchItem>(store, id, item, change);
}

void editGroup(Store &store, const QUuid &id, const std::function<void(ItemGroup &)> &change)
{
    editOne<ItemGroup>(store, id, group, change);
}

} // namespace StoreEdit
