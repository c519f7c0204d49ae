#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QUuid>

class EditorState;

// The mime types of a drag from the editor's lists: the dragged elements' ids, one per line.
namespace EditorMime {
inline constexpr char entries[] = "application/x-zandrit-entry-ids";
inline constexpr char groups[] = "application/x-zandrit-group-ids";
inline constexpr char uriList[] = "text/uri-list";
} // namespace EditorMime

// The rows of the entry list: the store's entries that pass the filter, in store order, each
// with its icon, name, the auto-start mark and its group's symbol. Dragging reorders the
// visible entries; dropped file URLs become entries (EditorState::dropUrls).
class ItemListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit ItemListModel(EditorState &state, QObject *parent = nullptr);

    // The row of the entry `id`; invalid when the filter hides it or it is gone.
    QModelIndex indexOf(const QUuid &id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;

private:
    void refresh();

    EditorState &m_state;
    QList<qsizetype> m_rows; // store positions of the visible entries
    QList<QUuid> m_ids;
};

// The rows of the group list: every group in store order, with its symbol, name and the number
// of entries in it. Dragging reorders the groups; entries dragged from the entry list onto a
// group row move into that group.
class GroupListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit GroupListModel(EditorState &state, QObject *parent = nullptr);

    QModelIndex indexOf(const QUuid &id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;

private:
    void refresh();

    EditorState &m_state;
    QList<QUuid> m_ids;
    QHash<QUuid, int> m_counts;
};
