#pragma once

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

class Store;

// One line of the all-entries card: a group's header or an entry, each named by its position in
// the store's list of groups or entries.
struct AllItemsRow
{
    enum class Kind { Header, Entry };
    Kind kind = Kind::Entry;
    qsizetype index = 0;

    friend bool operator==(const AllItemsRow &, const AllItemsRow &) = default;
};

// What the card lists, derived from the store at each use; nothing is cached.
namespace AllItemsRows {

// The search field's placeholder: the name of the first group whose id is `groupID`; without
// one (no id given, or it names no group) the localised "Alle Einträge".
QString title(const Store &store, const std::optional<QUuid> &groupID);

// `text` in the form the search compares: case folded.
QString searchForm(const QString &text);

// The search forms of the names of the store's entries, in store order.
QStringList searchNames(const Store &store);

// The positions in the store's entries, in store order, of those that pass the search and, when
// `groupID` is given, belong to that group. Every name passes an empty query; otherwise the
// names that contain `query` as typed (blanks count), without regard to case. `names` are the
// searchNames() of the store when the caller keeps them, else they are made here.
QList<qsizetype> matches(const Store &store, const std::optional<QUuid> &groupID,
                         const QString &query, const QStringList &names = {});

// The card's lines in display order. With `groupID`: one line per match. Without: first the
// matches without a known group (no group, or one that names no group), with no header; then,
// for each group in store order that has matches, its header and its matches. `names` as for
// matches().
std::vector<AllItemsRow> rows(const Store &store, const std::optional<QUuid> &groupID,
                              const QString &query, const QStringList &names = {});

// The entries of `rows`, in order: the order of display and of the arrow keys.
QList<qsizetype> ordered(const std::vector<AllItemsRow> &rows);

} // namespace AllItemsRows
