#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QUuid>
#include <functional>

class EditorState;

// The mime types of a drag from the editor's lists: the dragged elements' ids, one per line.
namespace EditorMime {
inline constexpr char entries[] = "application/x-zandrit-entry-ids";
inline constexpr char groups[] = "application/x-zandrit-group-ids";
inline constexpr char uriList[] = "text/uri-list";
} // namespace EditorMime

// The rows of one of the editor's lists: elements named by their ids, dragged as their ids
// under the list's own mime type.
class IdListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    int rowCount(const QModelIndex &parent = {}) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;

protected:
    // `dragType`: the mime type of a drag from this list; `dropTypes`: what it takes.
    IdListModel(const char *dragType, const QStringList &dropTypes, QObject *parent);

    const QList<QUuid> &ids() const { return m_ids; }

    // Shows the rows `ids`, with `apply` bringing the subclass's data up to date: the same
    // rows as before only change their content; other rows replace the old ones.
    void showRows(QList<QUuid> ids, const std::function<void()> &apply);

    // The rows now shown of the elements dragged in `data` as `type`, in drag order.
    QList<int> draggedRows(const QMimeData *data, const char *type) const;

private:
    const char *m_dragType;
    QStringList m_dropTypes;
    QList<QUuid> m_ids;
};

// The rows of the entry list: the store's entries that pass the filter, in store order, each
// with its icon, name, the auto-start mark and its group's symbol. Dragging reorders the
// visible entries; dropped file URLs become entries (EditorState::dropUrls).
class ItemListModel : public IdListModel
{
    Q_OBJECT
public:
    explicit ItemListModel(EditorState &state, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

private:
    void refresh();

    EditorState &m_state;
    QList<qsizetype> m_rows; // store positions of the visible entries
};

// The rows of the group list: every group in store order, with its symbol, name and the number
// of entries in it (written the German way, "5.000"). Dragging reorders the groups.
class GroupListModel : public IdListModel
{
    Q_OBJECT
public:
    explicit GroupListModel(EditorState &state, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

private:
    void refresh();

    EditorState &m_state;
    QHash<QUuid, int> m_counts;
};
