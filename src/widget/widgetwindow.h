#pragma once

#include "widget/intents.h"
#include "widget/widgetfamily.h"
#include "widget/zandritentry.h"

#include <QPoint>
#include <QRect>
#include <QUrl>
#include <QWidget>
#include <optional>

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
    // Resizes the window to the family's size.
    void setFamily(WidgetFamily family);

    // Draws `entry` from now on.
    void showEntry(const ZandritEntry &entry);
    const ZandritEntry &entry() const;

    WidgetSurface *view() const { return m_view; }

    // Where a window of `window`'s size goes so that it lies within `area`: its place moved in
    // as little as it takes; a window larger than the area keeps its top-left corner inside.
    static QPoint keptInside(const QRect &window, const QRect &area);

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
    // Moves the window back within the available area of its screen.
    void keepOnScreen();

    WidgetFamily m_family;
    WidgetSurface *m_view;
    std::optional<QPoint> m_pressAt; // global position of a left press not yet released
    QPoint m_startPosition;
    bool m_dragging = false;
};
