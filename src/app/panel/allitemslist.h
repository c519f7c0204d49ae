#pragma once

#include "app/panel/allitemsrows.h"
#include "core/launchitem.h"
#include "widget/widgetstyle.h"

#include <QAbstractScrollArea>
#include <QUuid>
#include <optional>
#include <vector>

class Store;

// The scrolling list of the all-entries card: group headers (symbol and name) and entry rows
// (icon, name and, when the entry's folder is on a git branch, a line with the branch and the
// git summary), or "Keine Treffer" when there is nothing to list. Rows are measured and drawn
// only as they scroll into view, so the number of entries costs nothing until it is seen; the
// branch of a row is read anew each time the row is drawn. The list never takes the keyboard
// focus. Main thread.
class AllItemsList : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit AllItemsList(const Store &store, QWidget *parent = nullptr);

    // Shows `rows` (positions in the store's lists, which must stay valid until the next call).
    // The scroll position is kept as far as the new rows allow.
    void setRows(std::vector<AllItemsRow> rows);
    const std::vector<AllItemsRow> &rows() const { return m_rows; }

    // Highlights the entry with `id` where it is listed; nothing for none.
    void setSelected(const std::optional<QUuid> &id);

    // Scrolls as little as needed to show the whole of line `row`, without animation.
    void scrollToRow(qsizetype row);

    // Line `row`'s rectangle in the viewport's coordinates (it may lie outside the viewport).
    QRect rowRect(qsizetype row) const;

    // The text under an entry's name: "⎇ " and the branch, then two blanks and the summary when
    // it is not empty; empty without a branch.
    static QString detailLine(const std::optional<QString> &branch, const QString &summary);

Q_SIGNALS:
    // A click (press and release on the same row) on the entry at this store position.
    void entryClicked(qsizetype index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Range
    {
        qsizetype first = 0;
        qsizetype end = 0;
    };

    void updateMetrics();
    int entryHeight(bool twoLines) const;
    int rowHeight(qsizetype row) const;
    void layoutRows();
    void updateScrollRange();
    Range visibleRange() const;
    bool measure(Range range);
    qsizetype rowAt(int y) const;
    int contentHeight() const;
    void drawHeader(QPainter &painter, const QRect &rect, qsizetype group) const;
    void drawEntry(QPainter &painter, const QRect &rect, qsizetype index,
                   const LaunchItem::GitState &git) const;

    const Store &m_store;
    WidgetStyle m_style;
    std::vector<AllItemsRow> m_rows;
    // Per row: whether its entry was seen with a second line (a branch), and whether it was
    // seen at all; unseen rows count as one line.
    std::vector<bool> m_twoLines;
    std::vector<bool> m_measured;
    // Per row: its top edge in content coordinates.
    std::vector<int> m_tops;
    // The git states read for the rows of the current paint, from m_painted.first on.
    std::vector<LaunchItem::GitState> m_gitStates;
    Range m_painted;
    std::optional<QUuid> m_selected;
    qsizetype m_pressed = -1;

    int m_nameHeight = 0;
    int m_detailHeight = 0;
    int m_headerHeight = 0;
    int m_emptyHeight = 0;
};
