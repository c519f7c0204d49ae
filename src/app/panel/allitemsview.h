#pragma once

#include "app/panel/allitemsrows.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class AllItemsList;
class QLineEdit;
class Store;

// The content of the all-entries card: a search field over the list of entries (all of them in
// group sections, or one group's). Typing filters by name and highlights the first row; Down and
// Up move the highlight without wrapping; Return launches the highlighted entry (or the first
// listed one) and a click launches any entry, each after closing the card; Escape closes it
// without launching. Follows every change of the store, keeping query and highlight. Main thread.
class AllItemsView : public QWidget
{
    Q_OBJECT
public:
    // Closes the card.
    using Close = std::function<void()>;

    // Lists the entries of `store` (only those of `groupID` when given), with an empty query and
    // the first listed entry highlighted; the search field has the focus.
    AllItemsView(Store &store, std::optional<QUuid> groupID, Close close,
                 QWidget *parent = nullptr);

    // The search text.
    QString query() const;

    // The id of the highlighted entry; it may name an entry that is no longer listed.
    const std::optional<QUuid> &selected() const { return m_selected; }

    // The listed entries (store positions) in display and arrow-key order.
    const QList<qsizetype> &ordered() const { return m_ordered; }

    // Moves the highlight by `step` (+1 down, -1 up) within the listed entries, without
    // wrapping; from no highlight, down selects the first and up the last. Nothing when
    // nothing is listed.
    void move(int step);

    // What Return does: closes the card and launches the highlighted entry, or the first listed
    // one when the highlighted entry is not listed; nothing at all when nothing is listed.
    void launchSelected();

    QLineEdit *searchField() const { return m_search; }
    AllItemsList *list() const { return m_list; }

    // The colour of the card's border and of the line under the search row.
    static QColor separatorColour();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void storeChanged();
    void reload();
    void queryChanged();
    void setSelected(const std::optional<QUuid> &id);
    void selectFirst();
    void launch(qsizetype index);
    qsizetype rowOf(const QUuid &id) const;

    Store &m_store;
    std::optional<QUuid> m_groupID;
    Close m_close;
    QLineEdit *m_search = nullptr;
    AllItemsList *m_list = nullptr;
    // The entries' names as the search compares them, made again at each change of the store.
    QStringList m_names;
    QList<qsizetype> m_ordered;
    std::optional<QUuid> m_selected;
};
