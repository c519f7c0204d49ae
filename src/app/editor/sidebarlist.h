#pragma once

#include <QListView>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

class QBoxLayout;
class QToolButton;

// A list of the editor's sidebar: single selection, rows drawn by SidebarRow, reordered by
// dragging, with a hint drawn over its middle while the hint is shown. Files dropped from other
// programs are taken as a copy (else as a link), never as a move: the files stay where they are.
// Delete asks to remove the selected row (removeRequested()).
class SidebarList : public QListView
{
    Q_OBJECT
public:
    explicit SidebarList(QWidget *parent = nullptr);

    using Read = std::function<std::optional<QUuid>()>;
    using Write = std::function<void(const std::optional<QUuid> &)>;

    // Shows `model` and keeps its selected row in step with an id kept elsewhere: choosing a
    // row (or none) writes its id; whenever the rows change, the row of the id `read` gives is
    // selected again (none while that id has no row). Call showSelection() when the id changes.
    void attach(QAbstractItemModel *model, Read read, Write write);
    void showSelection();

    // The text drawn centred over the list in the secondary colour; empty: none.
    void setHint(const QString &hint);
    QString hint() const { return m_hint; }

    // A borderless button with the symbol `symbol` for the bar below a list.
    static QToolButton *barButton(const QString &symbol, const QString &toolTip);

    // Adds to `column` a divider and below it the bar: `plus`, `minus`, flexible space and
    // `trailing` (if any), with 8 points of padding on every side.
    static void addBar(QBoxLayout *column, QToolButton *plus, QToolButton *minus,
                       QWidget *trailing = nullptr);

Q_SIGNALS:
    // Delete was pressed while a row is selected.
    void removeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // While no row is selected, Down selects the first row and Up the last; Delete with a row
    // selected emits removeRequested().
    void keyPressEvent(QKeyEvent *event) override;

private:
    void userSelected();

    QString m_hint;
    Read m_read;
    Write m_write;
    bool m_showing = false;
};
