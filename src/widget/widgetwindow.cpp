#include "widget/widgetwindow.h"

#include "platform/desktopwindows.h"
#include "widget/widgetaccessible.h"
#include "widget/widgetsurface.h"
#include "widget/zandritwidget.h"

#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

namespace {

QString text(const char *source)
{
    return QCoreApplication::translate("Zandrit", source);
}

} // namespace

WidgetWindow::WidgetWindow(WidgetFamily family, const QPoint &position)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint)
    , m_family(family)
    , m_view(new WidgetSurface(this))
{
    setWindowTitle(ZandritWidget::displayName());
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(WidgetFamilies::size(family));
    move(position);
    findCorner();
    m_view->installEventFilter(this);
    connect(m_view, &WidgetSurface::linkActivated, this, &WidgetWindow::linkActivated);
    connect(m_view, &WidgetSurface::intentRequested, this, &WidgetWindow::intentRequested);
    // Screen readers see the parts of the drawing as the window's children.
    WidgetAccessibility::install();
    connect(m_view, &WidgetSurface::sceneChanged, this,
            [this] { WidgetAccessibility::sceneChanged(this); });
}

void WidgetWindow::setFamily(WidgetFamily family)
{
    const QSize size = WidgetFamilies::size(family);
    moveTo(keptCorner(geometry(), size, m_corner));
    m_family = family;
    setFixedSize(size);
    m_view->setEntry(m_view->entry(), family);
    keepOnScreen();
}

QPoint WidgetWindow::keptInside(const QRect &window, const QRect &area)
{
    QPoint place = window.topLeft();
    place.setX(std::max(area.left(), std::min(place.x(), area.right() + 1 - window.width())));
    place.setY(std::max(area.top(), std::min(place.y(), area.bottom() + 1 - window.height())));
    return place;
}

Qt::Corner WidgetWindow::nearestCorner(const QRect &window, const QRect &area)
{
    // Doubled coordinates compare the centres without rounding.
    const QPoint centre = window.topLeft() * 2 + QPoint(window.width(), window.height());
    const QPoint areaCentre = area.topLeft() * 2 + QPoint(area.width(), area.height());
    const bool right = centre.x() > areaCentre.x();
    if (centre.y() > areaCentre.y())
        return right ? Qt::BottomRightCorner : Qt::BottomLeftCorner;
    return right ? Qt::TopRightCorner : Qt::TopLeftCorner;
}

QPoint WidgetWindow::keptCorner(const QRect &window, const QSize &size, Qt::Corner corner)
{
    QPoint place = window.topLeft();
    if (corner == Qt::TopRightCorner || corner == Qt::BottomRightCorner)
        place.setX(window.left() + window.width() - size.width());
    if (corner == Qt::BottomLeftCorner || corner == Qt::BottomRightCorner)
        place.setY(window.top() + window.height() - size.height());
    return place;
}

void WidgetWindow::findCorner()
{
    if (QScreen *screen = currentScreen())
        m_corner = nearestCorner(geometry(), screen->availableGeometry());
}

QScreen *WidgetWindow::currentScreen() const
{
    QScreen *screen = QGuiApplication::screenAt(geometry().center());
    if (!screen)
        screen = QGuiApplication::screenAt(pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen;
}

void WidgetWindow::moveTo(const QPoint &place)
{
    if (place == pos())
        return;
    move(place);
    Q_EMIT moved(place);
}

void WidgetWindow::keepOnScreen()
{
    if (QScreen *screen = currentScreen())
        moveTo(keptInside(geometry(), screen->availableGeometry()));
}

void WidgetWindow::showEntry(const ZandritEntry &entry)
{
    m_view->setEntry(entry, m_family);
}

const ZandritEntry &WidgetWindow::entry() const
{
    return m_view->entry();
}

// The window type (utility) and the state below come from the window flags; a taskbar that lists
// utility windows needs to be told to leave this one out. The window is not mapped yet here.
void WidgetWindow::showEvent(QShowEvent *event)
{
    if (QWindow *handle = windowHandle())
        DesktopWindows::shared().skipTaskbar(*handle);
    keepOnScreen();
    QWidget::showEvent(event);
}

void WidgetWindow::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addAction(text("Widget bearbeiten …"), this, &WidgetWindow::configureRequested);

    QMenu *sizes = menu.addMenu(text("Größe"));
    auto *choice = new QActionGroup(sizes);
    for (const WidgetFamily family : WidgetFamilies::all) {
        QAction *action = sizes->addAction(WidgetFamilies::displayName(family), this,
                                           [this, family] { Q_EMIT familyRequested(family); });
        action->setCheckable(true);
        action->setChecked(family == m_family);
        choice->addAction(action);
    }

    QMenu *add = menu.addMenu(text("Widget hinzufügen"));
    for (const WidgetFamily family : WidgetFamilies::all) {
        add->addAction(WidgetFamilies::displayName(family), this,
                       [this, family] { Q_EMIT addRequested(family); });
    }

    menu.addSeparator();
    menu.addAction(text("Widget entfernen"), this, &WidgetWindow::removeRequested);
    menu.exec(event->globalPos());
}

// Dragging the content moves the window; a press that moves no further than a click stays a
// click for the content.
bool WidgetWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_pressAt = mouse->globalPosition().toPoint();
            m_startPosition = pos();
            m_dragging = false;
        }
        break;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_pressAt || !(mouse->buttons() & Qt::LeftButton))
            break;
        const QPoint offset = mouse->globalPosition().toPoint() - *m_pressAt;
        if (!m_dragging && offset.manhattanLength() >= QApplication::startDragDistance())
            m_dragging = true;
        if (m_dragging) {
            move(m_startPosition + offset);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !m_pressAt)
            break;
        m_pressAt.reset();
        if (std::exchange(m_dragging, false)) {
            findCorner();
            Q_EMIT moved(pos());
            return true;
        }
        break;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}
