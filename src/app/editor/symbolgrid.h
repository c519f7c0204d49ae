#pragma once

#include <QAbstractButton>
#include <QList>
#include <QStringList>
#include <QWidget>

// One cell of the symbol grid: the symbol in a 32 × 32 frame, filled with the accent colour
// at 25 % in a rounded rectangle while it is the group's symbol.
class SymbolCell : public QAbstractButton
{
    Q_OBJECT
public:
    SymbolCell(const QString &symbol, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on);

    QSize sizeHint() const override { return QSize(32, 32); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    bool m_highlighted = false;
};

// The grid of symbol suggestions: as many columns as fit at 36 points or more, 6 points apart,
// rows 6 points apart and centred; one cell per name, in list order. Its height is fixed to
// what its rows need at its width (set anew when the width changes), so that a form never
// gives it less room than its cells take, whatever else the form shows below it.
class SymbolGrid : public QWidget
{
    Q_OBJECT
public:
    explicit SymbolGrid(const QStringList &symbols, QWidget *parent = nullptr);

    // Highlights the cell whose name equals `symbol` exactly (case and blanks count).
    void setCurrent(const QString &symbol);
    const QList<SymbolCell *> &cells() const { return m_cells; }
    int columns() const { return columnsFor(width()); }

    // The height the rows take at `width`.
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A cell was pressed.
    void chosen(const QString &symbol);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static int columnsFor(int width);
    void place();

    QList<SymbolCell *> m_cells;
};
