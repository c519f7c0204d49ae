#include "app/panel/allitemslist.h"

#include "core/gitmonitor.h"
#include "core/iconcache.h"
#include "core/store.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>
#include <cmath>

namespace {

// The stack of rows: its padding and the space between two lines.
constexpr int stackPadding = 6;
constexpr int spacing = 2;
// An entry row: its padding, the icon and the space after it.
constexpr int rowPaddingX = 8;
constexpr int rowPaddingY = 4;
constexpr int iconSize = 24;
constexpr int iconGap = 8;
constexpr qreal rowRadius = 6;
// A group header: its padding and the space between symbol and name.
constexpr int headerPaddingTop = 8;
constexpr int headerPaddingX = 8;
constexpr int labelGap = 5;
// The space above "Keine Treffer".
constexpr int emptyPaddingTop = 24;

// How often a paint or a scroll measures again when newly seen rows changed the layout.
constexpr int measureRounds = 4;

int ceiled(qreal value)
{
    return int(std::ceil(value));
}

// A slim scroll bar that draws only its slider, as a rounded bar in the secondary colour: the
// list's scroll indicator. It is used like any scroll bar (dragging, clicks, the wheel), and is
// far cheaper to draw than a styled one, which matters as it is drawn again at each keystroke.
class ScrollIndicator : public QScrollBar
{
public:
    explicit ScrollIndicator(const WidgetStyle &style)
        : QScrollBar(Qt::Vertical)
        , m_style(style)
    {
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        setAutoFillBackground(false);
        setMouseTracking(true);
    }

    QSize sizeHint() const override { return {10, QScrollBar::sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect slider = style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                     QStyle::SC_ScrollBarSlider, this);
        if (slider.isEmpty() || maximum() <= minimum())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_style.primary(isSliderDown() || underMouse() ? 0.45 : 0.28));
        const QRectF bar = QRectF(slider).adjusted(2.5, 1, -2.5, -1);
        painter.drawRoundedRect(bar, bar.width() / 2, bar.width() / 2);
    }

    void enterEvent(QEnterEvent *event) override
    {
        update();
        QScrollBar::enterEvent(event);
    }

    void leaveEvent(QEvent *event) override
    {
        update();
        QScrollBar::leaveEvent(event);
    }

private:
    const WidgetStyle &m_style;
};

} // namespace

AllItemsList::AllItemsList(const Store &store, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_store(store)
    , m_style(WidgetStyle::current())
{
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBar(new ScrollIndicator(m_style));
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    updateMetrics();
    layoutRows();
}

QString AllItemsList::detailLine(const std::optional<QString> &branch, const QString &summary)
{
    if (!branch)
        return {};
    QString line = QStringLiteral("\u2387 ") + *branch;
    if (!summary.isEmpty())
        line += QStringLiteral("  ") + summary;
    return line;
}

void AllItemsList::setRows(std::vector<AllItemsRow> rows)
{
    m_rows = std::move(rows);
    m_twoLines.assign(m_rows.size(), false);
    m_measured.assign(m_rows.size(), false);
    m_pressed = -1;
    layoutRows();
    viewport()->update();
}

void AllItemsList::setSelected(const std::optional<QUuid> &id)
{
    if (id == m_selected)
        return;
    m_selected = id;
    viewport()->update();
}

void AllItemsList::updateMetrics()
{
    m_nameHeight = ceiled(m_style.lineHeight(TextStyle::Body));
    m_detailHeight = ceiled(m_style.lineHeight(TextStyle::Caption));
    m_headerHeight = headerPaddingTop
                     + std::max(ceiled(m_style.metrics(TextStyle::Caption, true).height()),
                                int(m_style.symbolSize(TextStyle::Caption)));
    m_emptyHeight = m_nameHeight;
    verticalScrollBar()->setSingleStep(entryHeight(false));
}

int AllItemsList::entryHeight(bool twoLines) const
{
    return 2 * rowPaddingY + std::max(iconSize, m_nameHeight + (twoLines ? m_detailHeight : 0));
}

int AllItemsList::rowHeight(qsizetype row) const
{
    if (m_rows[size_t(row)].kind == AllItemsRow::Kind::Header)
        return m_headerHeight;
    return entryHeight(m_twoLines[size_t(row)]);
}

void AllItemsList::layoutRows()
{
    m_tops.resize(m_rows.size());
    int y = stackPadding;
    for (size_t row = 0; row < m_rows.size(); ++row) {
        m_tops[row] = y;
        y += rowHeight(qsizetype(row)) + spacing;
    }
    updateScrollRange();
}

int AllItemsList::contentHeight() const
{
    if (m_rows.empty())
        return 2 * stackPadding + emptyPaddingTop + m_emptyHeight;
    return m_tops.back() + rowHeight(qsizetype(m_rows.size()) - 1) + stackPadding;
}

void AllItemsList::updateScrollRange()
{
    QScrollBar *bar = verticalScrollBar();
    const int visible = viewport()->height();
    bar->setPageStep(visible);
    bar->setRange(0, std::max(0, contentHeight() - visible));
}

qsizetype AllItemsList::rowAt(int y) const
{
    const auto after = std::upper_bound(m_tops.cbegin(), m_tops.cend(), y);
    if (after == m_tops.cbegin())
        return -1;
    const qsizetype row = qsizetype(after - m_tops.cbegin()) - 1;
    return y < m_tops[size_t(row)] + rowHeight(row) ? row : -1;
}

AllItemsList::Range AllItemsList::visibleRange() const
{
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    // The first row whose bottom edge lies below the top of the view, up to the first row that
    // starts below its bottom.
    auto first = std::upper_bound(m_tops.cbegin(), m_tops.cend(), top);
    if (first != m_tops.cbegin())
        --first;
    const auto end = std::lower_bound(first, m_tops.cend(), bottom);
    Range range{qsizetype(first - m_tops.cbegin()), qsizetype(end - m_tops.cbegin())};
    if (range.first < range.end && m_tops[size_t(range.first)] + rowHeight(range.first) <= top)
        ++range.first;
    return range;
}

bool AllItemsList::measure(Range range)
{
    const QList<LaunchItem> &items = m_store.items();
    m_painted = range;
    m_gitStates.assign(size_t(std::max<qsizetype>(0, range.end - range.first)), {});
    bool changed = false;
    for (qsizetype row = range.first; row < range.end; ++row) {
        const AllItemsRow &line = m_rows[size_t(row)];
        if (line.kind != AllItemsRow::Kind::Entry)
            continue;
        LaunchItem::GitState git = items.at(line.index).gitState();
        const bool twoLines = git.branch.has_value();
        if (!m_measured[size_t(row)] || m_twoLines[size_t(row)] != twoLines) {
            changed |= m_twoLines[size_t(row)] != twoLines;
            m_measured[size_t(row)] = true;
            m_twoLines[size_t(row)] = twoLines;
        }
        m_gitStates[size_t(row - range.first)] = std::move(git);
    }
    return changed;
}

QRect AllItemsList::rowRect(qsizetype row) const
{
    const int width = viewport()->width() - 2 * stackPadding;
    return QRect(stackPadding, m_tops[size_t(row)] - verticalScrollBar()->value(), width,
                 rowHeight(row));
}

void AllItemsList::scrollToRow(qsizetype row)
{
    if (row < 0 || row >= qsizetype(m_rows.size()))
        return;
    QScrollBar *bar = verticalScrollBar();
    for (int round = 0; round < measureRounds; ++round) {
        if (measure({row, row + 1}))
            layoutRows();
        // Scrolling up to the first entry of a group shows its header with it.
        const qsizetype from =
            row > 0 && m_rows[size_t(row) - 1].kind == AllItemsRow::Kind::Header ? row - 1 : row;
        const int top = from == 0 ? 0 : m_tops[size_t(from)];
        const int bottom = row == qsizetype(m_rows.size()) - 1
                               ? contentHeight()
                               : m_tops[size_t(row)] + rowHeight(row);
        const int value = bar->value();
        const int visible = viewport()->height();
        int target = value;
        if (top < value)
            target = top;
        else if (bottom > value + visible)
            target = std::max(top, bottom - visible);
        if (target == value)
            break;
        bar->setValue(target);
        // Rows newly in view may be taller than estimated and push the row down again.
        if (measure(visibleRange()))
            layoutRows();
    }
}

void AllItemsList::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    if (m_rows.empty()) {
        painter.setFont(m_style.font(TextStyle::Body));
        painter.setPen(m_style.secondary());
        const QRect line(0, stackPadding + emptyPaddingTop - verticalScrollBar()->value(),
                         viewport()->width(), m_emptyHeight);
        painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                         QCoreApplication::translate("Zandrit", "Keine Treffer"));
        return;
    }

    // Rows seen for the first time may turn out taller than counted, which moves the rows
    // below them: measure until the rows in view stay where they are.
    for (int round = 0; round < measureRounds; ++round) {
        if (!measure(visibleRange()))
            break;
        layoutRows();
    }
    for (qsizetype row = m_painted.first; row < m_painted.end; ++row) {
        const QRect rect = rowRect(row);
        const AllItemsRow &line = m_rows[size_t(row)];
        if (line.kind == AllItemsRow::Kind::Header)
            drawHeader(painter, rect, line.index);
        else
            drawEntry(painter, rect, line.index, m_gitStates[size_t(row - m_painted.first)]);
    }
}

void AllItemsList::drawHeader(QPainter &painter, const QRect &rect, qsizetype group) const
{
    const ItemGroup &header = m_store.groups().at(group);
    const QRect content = rect.adjusted(headerPaddingX, headerPaddingTop, -headerPaddingX, 0);
    const QColor colour = m_style.secondary();
    int x = content.left();
    const qreal symbolSize = m_style.symbolSize(TextStyle::Caption);
    const QImage symbol = m_style.symbol(header.symbol, colour, symbolSize, devicePixelRatioF());
    if (!symbol.isNull()) {
        const QRectF target(x, content.center().y() + 1 - symbolSize / 2, symbolSize, symbolSize);
        painter.drawImage(target, symbol);
        x += int(symbolSize) + labelGap;
    }
    const QFont font = m_style.font(TextStyle::Caption, true);
    painter.setFont(font);
    painter.setPen(colour);
    const QRect text(x, content.top(), std::max(0, content.right() + 1 - x), content.height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     m_style.metrics(TextStyle::Caption, true)
                         .elidedText(header.name, Qt::ElideRight, text.width()));
}

void AllItemsList::drawEntry(QPainter &painter, const QRect &rect, qsizetype index,
                             const LaunchItem::GitState &git) const
{
    const LaunchItem &item = m_store.items().at(index);
    if (m_selected && item.id == *m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_style.accent(0.25));
        painter.drawRoundedRect(QRectF(rect), rowRadius, rowRadius);
    }
    const QRect content = rect.adjusted(rowPaddingX, rowPaddingY, -rowPaddingX, -rowPaddingY);
    const QRect icon(content.left(), content.top() + (content.height() - iconSize) / 2, iconSize,
                     iconSize);
    IconCache::icon(item.iconSourcePath(), iconSize).paint(&painter, icon);

    const int left = icon.right() + 1 + iconGap;
    const int width = std::max(0, content.right() + 1 - left);
    const QString detail =
        detailLine(git.branch, git.branch ? GitMonitor::summary(git.status) : QString());
    const int lines = m_nameHeight + (detail.isEmpty() ? 0 : m_detailHeight);
    const int top = content.top() + (content.height() - lines) / 2;

    painter.setFont(m_style.font(TextStyle::Body));
    painter.setPen(m_style.primary());
    painter.drawText(QRect(left, top, width, m_nameHeight),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     m_style.metrics(TextStyle::Body).elidedText(item.name, Qt::ElideRight, width));
    if (detail.isEmpty())
        return;
    painter.setFont(m_style.font(TextStyle::Caption));
    painter.setPen(m_style.secondary());
    painter.drawText(QRect(left, top + m_nameHeight, width, m_detailHeight),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     m_style.metrics(TextStyle::Caption).elidedText(detail, Qt::ElideRight, width));
}

void AllItemsList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void AllItemsList::mousePressEvent(QMouseEvent *event)
{
    m_pressed = -1;
    if (event->button() != Qt::LeftButton)
        return;
    const qsizetype row = rowAt(int(event->position().y()) + verticalScrollBar()->value());
    if (row >= 0 && m_rows[size_t(row)].kind == AllItemsRow::Kind::Entry
        && rowRect(row).contains(event->position().toPoint()))
        m_pressed = row;
}

void AllItemsList::mouseReleaseEvent(QMouseEvent *event)
{
    const qsizetype pressed = std::exchange(m_pressed, -1);
    if (event->button() != Qt::LeftButton || pressed < 0)
        return;
    if (rowRect(pressed).contains(event->position().toPoint()))
        Q_EMIT entryClicked(m_rows[size_t(pressed)].index);
}

void AllItemsList::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange
        || event->type() == QEvent::ApplicationFontChange
        || event->type() == QEvent::ApplicationPaletteChange) {
        m_style = WidgetStyle::current();
        updateMetrics();
        layoutRows();
        viewport()->update();
    }
    QAbstractScrollArea::changeEvent(event);
}
