#include "app/editor/sidebarlist.h"

#include "app/editor/editorstyle.h"
#include "app/editor/listmodels.h"
#include "app/editor/sidebarrow.h"
#include "platform/symbols.h"

#include <QBoxLayout>
#include <QFrame>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QToolButton>

namespace {

// Whether a drag carries the list's own rows (a reorder) rather than files from elsewhere.
bool ownRows(const QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    return data
           && (data->hasFormat(QString::fromLatin1(EditorMime::entries))
               || data->hasFormat(QString::fromLatin1(EditorMime::groups)));
}

// How files from elsewhere are taken: as a copy, else as a link. A move would tell the source
// that its files went away; a drag that offers only a move is refused.
Qt::DropAction outsideAction(Qt::DropActions possible)
{
    if (possible & Qt::CopyAction)
        return Qt::CopyAction;
    if (possible & Qt::LinkAction)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

} // namespace

SidebarList::SidebarList(QWidget *parent)
    : QListView(parent)
{
    setItemDelegate(new SidebarRow(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void SidebarList::attach(QAbstractItemModel *model, Read read, Write write)
{
    m_read = std::move(read);
    m_write = std::move(write);
    setModel(model);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_showing = true; });
    connect(model, &QAbstractItemModel::modelReset, this, &SidebarList::showSelection);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SidebarList::userSelected);
    showSelection();
}

void SidebarList::showSelection()
{
    m_showing = true;
    QModelIndex row;
    if (const auto id = m_read()) {
        const QModelIndexList found =
            model()->match(model()->index(0, 0), SidebarRow::IdRole, *id, 1, Qt::MatchExactly);
        if (!found.isEmpty())
            row = found.first();
    }
    if (row.isValid()) {
        selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
        scrollTo(row);
    } else {
        selectionModel()->clear();
    }
    m_showing = false;
}

void SidebarList::userSelected()
{
    if (m_showing)
        return;
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    m_write(rows.isEmpty() ? std::nullopt
                           : std::optional<QUuid>(rows.first().data(SidebarRow::IdRole).toUuid()));
}

void SidebarList::setHint(const QString &hint)
{
    if (hint == m_hint)
        return;
    m_hint = hint;
    viewport()->update();
}

QToolButton *SidebarList::barButton(const QString &symbol, const QString &toolTip)
{
    auto *button = new QToolButton;
    button->setAutoRaise(true);
    button->setIcon(Symbols::shared().icon(symbol));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    return button;
}

void SidebarList::addBar(QBoxLayout *column, QToolButton *plus, QToolButton *minus,
                         QWidget *trailing)
{
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    bar->setSpacing(2);
    bar->addWidget(plus);
    bar->addWidget(minus);
    bar->addStretch(1);
    if (trailing)
        bar->addWidget(trailing);
    column->addLayout(bar);
}

void SidebarList::dragEnterEvent(QDragEnterEvent *event)
{
    if (ownRows(event)) {
        QListView::dragEnterEvent(event);
        return;
    }
    const Qt::DropAction action = outsideAction(event->possibleActions());
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    QListView::dragEnterEvent(event);
    if (event->isAccepted())
        event->setDropAction(action);
}

void SidebarList::dragMoveEvent(QDragMoveEvent *event)
{
    if (ownRows(event)) {
        QListView::dragMoveEvent(event);
        return;
    }
    const Qt::DropAction action = outsideAction(event->possibleActions());
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    QListView::dragMoveEvent(event);
    // The view accepts the action the source proposed; a move becomes a copy or link here.
    if (event->isAccepted())
        event->setDropAction(action);
}

void SidebarList::dropEvent(QDropEvent *event)
{
    if (ownRows(event)) {
        QListView::dropEvent(event);
        return;
    }
    const Qt::DropAction action = outsideAction(event->possibleActions());
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    QListView::dropEvent(event);
    if (event->isAccepted()) {
        event->setDropAction(action);
        event->accept();
    }
}

void SidebarList::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier
        && selectionModel() && !selectionModel()->selectedIndexes().isEmpty()) {
        Q_EMIT removeRequested();
        return;
    }
    const bool down = event->key() == Qt::Key_Down;
    const int rows = model() ? model()->rowCount() : 0;
    if ((down || event->key() == Qt::Key_Up) && event->modifiers() == Qt::NoModifier && rows > 0
        && selectionModel()->selectedIndexes().isEmpty()) {
        selectionModel()->setCurrentIndex(model()->index(down ? 0 : rows - 1, 0),
                                          QItemSelectionModel::ClearAndSelect);
        return;
    }
    QListView::keyPressEvent(event);
}

void SidebarList::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    if (m_hint.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(EditorStyle::secondary());
    painter.drawText(viewport()->rect().adjusted(12, 12, -12, -12),
                     Qt::AlignCenter | Qt::TextWordWrap, m_hint);
}
