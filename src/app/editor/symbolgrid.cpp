#include "app/editor/symbolgrid.h"

#include "app/editor/editorstyle.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int cellSize = 32;
constexpr int minColumn = 36;
constexpr int spacing = 6;

} // namespace

SymbolCell::SymbolCell(const QString &symbol, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
{
    setToolTip(symbol);
    setAccessibleName(symbol);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(cellSize, cellSize);
}

void SymbolCell::setHighlighted(bool on)
{
    if (on == m_highlighted)
        return;
    m_highlighted = on;
    update();
}

void SymbolCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_highlighted) {
        QPainterPath frame;
        frame.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(frame, EditorStyle::accent(0.25));
    }
    if (hasFocus()) {
        QPen pen(EditorStyle::accent());
        pen.setWidthF(1.5);
        painter.setPen(pen);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
    const int edge = 20;
    const QPixmap image = EditorStyle::symbol(m_symbol, EditorStyle::primary(), edge, this);
    if (!image.isNull())
        painter.drawPixmap(QRect((width() - edge) / 2, (height() - edge) / 2, edge, edge), image);
}

SymbolGrid::SymbolGrid(const QStringList &symbols, QWidget *parent)
    : QWidget(parent)
{
    for (const QString &symbol : symbols) {
        auto *cell = new SymbolCell(symbol, this);
        connect(cell, &SymbolCell::clicked, this, [this, symbol] { Q_EMIT chosen(symbol); });
        m_cells.append(cell);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(heightForWidth(sizeHint().width()));
}

void SymbolGrid::setCurrent(const QString &symbol)
{
    for (SymbolCell *cell : std::as_const(m_cells))
        cell->setHighlighted(cell->symbol() == symbol);
}

int SymbolGrid::columnsFor(int width)
{
    return std::max(1, (width + spacing) / (minColumn + spacing));
}

int SymbolGrid::heightForWidth(int width) const
{
    const int columns = columnsFor(width);
    const int rows = int((m_cells.size() + columns - 1) / columns);
    return rows * cellSize + std::max(0, rows - 1) * spacing;
}

QSize SymbolGrid::sizeHint() const
{
    const int width = 8 * minColumn + 7 * spacing;
    return QSize(width, heightForWidth(width));
}

QSize SymbolGrid::minimumSizeHint() const
{
    // Four columns at the least; the height follows the width given.
    const int width = 4 * minColumn + 3 * spacing;
    return QSize(width, heightForWidth(std::max(width, this->width())));
}

void SymbolGrid::resizeEvent(QResizeEvent *)
{
    // A layout's height-for-width pass is not to be relied on inside a form that scrolls: the
    // height follows the width here, and the layout takes it as fixed.
    const int height = heightForWidth(width());
    if (height != minimumHeight())
        setFixedHeight(height);
    place();
}

void SymbolGrid::place()
{
    // Columns share the width; each cell sits in the middle of its column.
    const int columns = columnsFor(width());
    const double column = double(width() - (columns - 1) * spacing) / columns;
    for (int i = 0; i < m_cells.size(); ++i) {
        const int row = i / columns;
        const int col = i % columns;
        const int x = int(col * (column + spacing) + (column - cellSize) / 2);
        m_cells.at(i)->move(x, row * (cellSize + spacing));
    }
}
