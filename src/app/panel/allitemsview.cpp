#include "app/panel/allitemsview.h"

#include "app/panel/allitemslist.h"
#include "core/launcher.h"
#include "core/store.h"
#include "widget/widgetstyle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The padding around the search row.
constexpr int searchPadding = 10;

} // namespace

AllItemsView::AllItemsView(Store &store, std::optional<QUuid> groupID, Close close, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_groupID(groupID)
    , m_close(std::move(close))
{
    const WidgetStyle style = WidgetStyle::current();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(searchPadding, searchPadding, searchPadding, searchPadding);
    searchRow->setSpacing(8);
    auto *magnifier = new QLabel;
    const qreal symbolSize = style.symbolSize(TextStyle::Body);
    QPixmap symbol = QPixmap::fromImage(style.symbol(
        QStringLiteral("magnifyingglass"), style.secondary(), symbolSize, devicePixelRatioF()));
    magnifier->setPixmap(symbol);
    magnifier->setFixedSize(int(symbolSize), int(symbolSize));
    searchRow->addWidget(magnifier);

    m_search = new QLineEdit;
    m_search->setFrame(false);
    m_search->setFont(style.font(TextStyle::Body));
    QPalette plain = m_search->palette();
    plain.setColor(QPalette::Base, Qt::transparent);
    m_search->setPalette(plain);
    m_search->setAttribute(Qt::WA_MacShowFocusRect, false);
    searchRow->addWidget(m_search, 1);
    layout->addLayout(searchRow);

    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette line = divider->palette();
    line.setColor(QPalette::Window, separatorColour());
    divider->setPalette(line);
    layout->addWidget(divider);

    m_list = new AllItemsList(m_store);
    layout->addWidget(m_list, 1);

    setFocusProxy(m_search);
    m_search->installEventFilter(this);
    connect(m_search, &QLineEdit::textChanged, this, &AllItemsView::queryChanged);
    connect(m_search, &QLineEdit::returnPressed, this, &AllItemsView::launchSelected);
    connect(m_list, &AllItemsList::entryClicked, this, &AllItemsView::launch);
    connect(&m_store, &Store::changed, this, &AllItemsView::storeChanged);

    storeChanged();
    m_search->setFocus();
    selectFirst();
}

QColor AllItemsView::separatorColour()
{
    return WidgetStyle::current().primary(0.15);
}

QString AllItemsView::query() const
{
    return m_search->text();
}

void AllItemsView::storeChanged()
{
    m_names = AllItemsRows::searchNames(m_store);
    reload();
}

void AllItemsView::reload()
{
    std::vector<AllItemsRow> rows = AllItemsRows::rows(m_store, m_groupID, query(), m_names);
    m_ordered = AllItemsRows::ordered(rows);
    m_list->setRows(std::move(rows));
    m_search->setPlaceholderText(AllItemsRows::title(m_store, m_groupID));
}

void AllItemsView::queryChanged()
{
    reload();
    selectFirst();
}

void AllItemsView::selectFirst()
{
    const QList<LaunchItem> &items = m_store.items();
    setSelected(m_ordered.isEmpty() ? std::nullopt
                                    : std::optional<QUuid>(items.at(m_ordered.first()).id));
}

void AllItemsView::setSelected(const std::optional<QUuid> &id)
{
    m_selected = id;
    m_list->setSelected(id);
    if (id)
        m_list->scrollToRow(rowOf(*id));
}

qsizetype AllItemsView::rowOf(const QUuid &id) const
{
    const QList<LaunchItem> &items = m_store.items();
    const std::vector<AllItemsRow> &rows = m_list->rows();
    for (size_t row = 0; row < rows.size(); ++row) {
        if (rows[row].kind == AllItemsRow::Kind::Entry && items.at(rows[row].index).id == id)
            return qsizetype(row);
    }
    return -1;
}

void AllItemsView::move(int step)
{
    if (m_ordered.isEmpty())
        return;
    const QList<LaunchItem> &items = m_store.items();
    qsizetype at = -1;
    if (m_selected) {
        for (qsizetype i = 0; i < m_ordered.size(); ++i) {
            if (items.at(m_ordered.at(i)).id == *m_selected) {
                at = i;
                break;
            }
        }
    }
    if (at < 0)
        at = step > 0 ? -1 : m_ordered.size();
    const qsizetype next = std::clamp<qsizetype>(at + step, 0, m_ordered.size() - 1);
    setSelected(items.at(m_ordered.at(next)).id);
}

void AllItemsView::launchSelected()
{
    if (m_ordered.isEmpty())
        return;
    const QList<LaunchItem> &items = m_store.items();
    qsizetype chosen = m_ordered.first();
    if (m_selected) {
        for (const qsizetype index : std::as_const(m_ordered)) {
            if (items.at(index).id == *m_selected) {
                chosen = index;
                break;
            }
        }
    }
    launch(chosen);
}

void AllItemsView::launch(qsizetype index)
{
    // The card goes first; the entry is kept, as closing lets go of the view.
    const LaunchItem item = m_store.items().at(index);
    m_close();
    Launcher::run(item);
}

bool AllItemsView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Down: move(+1); return true;
        case Qt::Key_Up: move(-1); return true;
        case Qt::Key_Escape: m_close(); return true;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
