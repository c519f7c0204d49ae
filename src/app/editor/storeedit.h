#pragma once

#include "core/launchitem.h"

#include <QUuid>
#include <functional>
#include <optional>

class Store;

// Read-write access to one element of the store by its id, as the editor's forms use it: a
// read gives the first element with that id; a write replaces that element in its list, in one
// assignment of the whole list (so it is saved at once). Nothing is ever written by position.
namespace StoreEdit {

std::optional<LaunchItem> item(const Store &store, const QUuid &id);
// Replaces the entry with `item.id`; false (and nothing written) when there is none any more.
bool write(Store &store, const LaunchItem &item);

std::optional<ItemGroup> group(const Store &store, const QUuid &id);
// Replaces the group with `group.id`; false (and nothing written) when there is none any more.
bool write(Store &store, const ItemGroup &group);

// Reads the element `id` anew, applies `change` and writes it back; nothing when it is gone.
void editItem(Store &store, const QUuid &id, const std::function<void(LaunchItem &)> &change);
void editGroup(Store &store, const QUuid &id, const std::function<void(ItemGroup &)> &change);

} // namespace StoreEdit
