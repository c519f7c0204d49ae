#pragma once

#include "widget/intents.h"
#include "widget/widgetfamily.h"
#include "widget/zandritentry.h"

#include <QPoint>
#include <QRect>
#include <QUrl>
#include <QWidget>
#include <optional>

class QScreen;
class WidgetSurface;

// One placed widget on the desktop: a frameless window below the normal windows, without a
// taskbar entry, at its family's size. It draws the entry it is given, can be dragged, and
// offers its context menu; what the menu and the content ask for goes out as signals.
class WidgetWindow : public QWidget
{
    Q_OBJECT
public:
    WidgetWindow(WidgetFamily family, const QPoint &position);

    WidgetFamily family() const { return m_family; }
    // Resizes the window to the family's size. The window keeps its corner: the corner nearest
    // to the same corner of its screen's available area where it was placed or last dragged
    // to, so a widget placed in a corner stays there whether it grows or shrinks. Then it is
    // kept within that area.
    void setFamily(WidgetFamily family);
    // The corner the window keeps when it is resized.
    Qt::Corner corner() const { return m_corner; }

    // Draws `entry` from now on.
    void showEntry(const ZandritEntry &entry);
    const ZandritEntry &entry() const;

    WidgetSurface *view() const { return m_view; }

    // Where a window of `window`'s size goes so that it lies within `area`: its place moved in
    // as little as it takes; a window larger than the area keeps its top-left corner inside.
    static QPoint keptInside(const QRect &window, const QRect &area);
    // The corner of `area` nearest to the window: on each axis the side of the area's centre
    // on which the window's centre lies (left when on it, top likewise).
    static Qt::Corner nearestCorner(const QRect &window, const QRect &area);
    // Where a window at `window` goes when it takes `size` and keeps its `corner`.
    static QPoint keptCorner(const QRect &window, const QSize &size, Qt::Corner corner);

Q_SIGNALS:
    void configureRequested();
    void familyRequested(WidgetFamily family);
    void addRequested(WidgetFamily family);
    void removeRequested();
    // The user dropped the window at a new place (top-left corner).
    void moved(const QPoint &position);
    // A click on a link of the content: a tile, the more chip, a status item.
    void linkActivated(const QUrl &url);
    // A click on a filter chip or a collapsible header.
    void intentRequested(const InteractiveIntent &intent);

protected:
    void showEvent(QShowEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The screen the window is on, or the primary screen.
    QScreen *currentScreen() const;
    // Moves the window to `place` (when it differs) and reports the new place.
    void moveTo(const QPoint &place);
    // Moves the window back within the available area of its screen.
    void keepOnScreen();
    // Takes the corner nearest to the window's place as the one it keeps.
    void findCorner();

    WidgetFamily m_family;
    Qt::Corner m_corner = Qt::TopLeftCorner;
    WidgetSurface *m_view;
    std::optional<QPoint> m_pressAt; // global position of a left press not yet released
    QPoint m_startPosition;
    bool m_dragging = false;
};
