#pragma once

#include "core/launchitem.h"

#include <QList>

class QComboBox;

// The group rows of a picker (the entry filter, the entry's group): each group's symbol and
// name, shown as stored, with its id under idRole.
namespace GroupChoices {

inline constexpr int idRole = Qt::UserRole + 1;

// Appends one row per group, in the given order.
void add(QComboBox *picker, const QList<ItemGroup> &groups);

} // namespace GroupChoices
