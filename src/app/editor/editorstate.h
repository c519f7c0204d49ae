#pragma once

#include "core/launchitem.h"

#include <QList>
#include <QObject>
#include <QUrl>
#include <QUuid>
#include <optional>

class Store;

// Which entries the entry list shows.
struct GroupFilter
{
    enum class Kind { All, None, Group };

    Kind kind = Kind::All;
    QUuid group; // for Kind::Group

    static GroupFilter all() { return {}; }
    static GroupFilter none() { return {Kind::None, {}}; }
    static GroupFilter of(const QUuid &group) { return {Kind::Group, group}; }

    friend bool operator==(const GroupFilter &, const GroupFilter &) = default;
};

// The editor window's own state (mode, selected entry, selected group, entry filter), which
// starts afresh with each window and is never saved, and its actions on the store. Each action
// is one assignment of a whole list of the store (removing a group: Store::removeGroup), so it
// is saved at once. Nothing asks for confirmation. Main thread only.
class EditorState : public QObject
{
    Q_OBJECT
public:
    // The sidebar's segments, in their order.
    enum class Mode { Items, Groups, Status };

    explicit EditorState(Store &store, QObject *parent = nullptr);

    Store &store() const { return m_store; }

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);

    // The entry whose form is shown; it may be hidden by the filter or gone from the store.
    std::optional<QUuid> selection() const { return m_selection; }
    void setSelection(const std::optional<QUuid> &id);

    // The group whose form is shown; it may be gone from the store.
    std::optional<QUuid> groupSelection() const { return m_groupSelection; }
    void setGroupSelection(const std::optional<QUuid> &id);

    GroupFilter filter() const { return m_filter; }
    void setFilter(const GroupFilter &filter);

    // Whether `item` passes the filter. "Ohne Gruppe" also passes an entry whose group id
    // names no group.
    bool matches(const LaunchItem &item) const;

    // The store positions of the entries that pass the filter, ascending.
    QList<qsizetype> visibleIndices() const;

    // Reorders the visible entries among their own positions: `sources` and `destination`
    // count positions in the visible list before the move. Hidden entries keep their positions.
    void moveVisible(const QList<int> &sources, int destination);

    // Reorders the groups by the same rule.
    void moveGroups(const QList<int> &sources, int destination);

    // Appends one entry per file URL, in order (also for files an entry already uses), in the
    // filter's group when the filter names one, and selects the last. False, and nothing
    // changed, when there is no file URL.
    bool dropUrls(const QList<QUrl> &urls);

    // The plus and minus buttons of the two lists.
    void addItem();
    void removeSelectedItem();
    void addGroup();
    void removeSelectedGroup();

Q_SIGNALS:
    void modeChanged();
    void selectionChanged();
    void groupSelectionChanged();
    void filterChanged();

private:
    // A new entry's group under the current filter.
    std::optional<QUuid> filterGroup() const;

    Store &m_store;
    Mode m_mode = Mode::Items;
    std::optional<QUuid> m_selection;
    std::optional<QUuid> m_groupSelection;
    GroupFilter m_filter;
};
