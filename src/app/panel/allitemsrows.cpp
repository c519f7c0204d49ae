#include "app/panel/allitemsrows.h"

#include "core/store.h"

#include <QCoreApplication>
#include <QHash>

namespace AllItemsRows {

QString title(const Store &store, const std::optional<QUuid> &groupID)
{
    if (groupID) {
        for (const ItemGroup &group : store.groups()) {
            if (group.id == *groupID)
                return group.name;
        }
    }
    return QCoreApplication::translate("Zandrit", "Alle Einträge");
}

QString searchForm(const QString &text)
{
    return text.toCaseFolded();
}

QStringList searchNames(const Store &store)
{
    QStringList names;
    names.reserve(store.items().size());
    for (const LaunchItem &item : store.items())
        names.append(searchForm(item.name));
    return names;
}

QList<qsizetype> matches(const Store &store, const std::optional<QUuid> &groupID,
                         const QString &query, const QStringList &names)
{
    const QList<LaunchItem> &items = store.items();
    // Folded once here, a case-sensitive search in folded names is a case-blind one, and fast.
    const QStringList folded =
        names.size() == items.size() || query.isEmpty() ? names : searchNames(store);
    const QString needle = searchForm(query);
    QList<qsizetype> found;
    found.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (groupID && items.at(i).groupID != groupID)
            continue;
        if (needle.isEmpty() || folded.at(i).contains(needle, Qt::CaseSensitive))
            found.append(i);
    }
    return found;
}

std::vector<AllItemsRow> rows(const Store &store, const std::optional<QUuid> &groupID,
                              const QString &query, const QStringList &names)
{
    const QList<qsizetype> found = matches(store, groupID, query, names);
    std::vector<AllItemsRow> lines;
    lines.reserve(size_t(found.size()));
    if (groupID) {
        for (const qsizetype index : found)
            lines.push_back({AllItemsRow::Kind::Entry, index});
        return lines;
    }

    // Each match goes to the first group of its id, or to the headerless section.
    const QList<ItemGroup> &groups = store.groups();
    QHash<QUuid, qsizetype> groupAt;
    groupAt.reserve(groups.size());
    for (qsizetype g = groups.size() - 1; g >= 0; --g)
        groupAt.insert(groups.at(g).id, g);
    const QList<LaunchItem> &items = store.items();
    std::vector<qsizetype> sectionOf(size_t(found.size()), -1);
    std::vector<qsizetype> sizes(size_t(groups.size()), 0);
    for (qsizetype m = 0; m < found.size(); ++m) {
        const std::optional<QUuid> &id = items.at(found.at(m)).groupID;
        if (!id)
            continue;
        const auto at = groupAt.constFind(*id);
        if (at == groupAt.cend())
            continue;
        sectionOf[size_t(m)] = *at;
        ++sizes[size_t(*at)];
    }
    // The grouped matches sorted by section, store order kept inside each (a counting sort).
    std::vector<qsizetype> starts(size_t(groups.size()) + 1, 0);
    for (qsizetype g = 0; g < groups.size(); ++g)
        starts[size_t(g) + 1] = starts[size_t(g)] + sizes[size_t(g)];
    std::vector<qsizetype> grouped(size_t(starts.back()));
    std::vector<qsizetype> next(starts.cbegin(), starts.cend() - 1);
    for (qsizetype m = 0; m < found.size(); ++m) {
        const qsizetype section = sectionOf[size_t(m)];
        if (section < 0)
            lines.push_back({AllItemsRow::Kind::Entry, found.at(m)});
        else
            grouped[size_t(next[size_t(section)]++)] = found.at(m);
    }
    for (qsizetype g = 0; g < groups.size(); ++g) {
        if (sizes[size_t(g)] == 0)
            continue;
        lines.push_back({AllItemsRow::Kind::Header, g});
        for (qsizetype k = starts[size_t(g)]; k < starts[size_t(g) + 1]; ++k)
            lines.push_back({AllItemsRow::Kind::Entry, grouped[size_t(k)]});
    }
    return lines;
}

QList<qsizetype> ordered(const std::vector<AllItemsRow> &rows)
{
    QList<qsizetype> entries;
    entries.reserve(qsizetype(rows.size()));
    for (const AllItemsRow &row : rows) {
        if (row.kind == AllItemsRow::Kind::Entry)
            entries.append(row.index);
    }
    return entries;
}

} // namespace AllItemsRows
