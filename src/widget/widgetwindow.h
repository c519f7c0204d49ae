#pragma once

#include "widget/widgetfamily.h"
#include "widget/zandritentry.h"

#include <QPoint>
#include <QWidget>
#include <optional>

class PlaceholderView;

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

    PlaceholderView *view() const { return m_view; }

Q_SIGNALS:
    void configureRequested();
    void familyRequested(WidgetFamily family);
    void addRequested(WidgetFamily family);
    void removeRequested();
    // The user dropped the window at a new place (top-left corner).
    void moved(const QPoint &position);
    // A click on a tile, a chip or a group header.
    void tileClicked(const QString &itemId);
    void chipClicked(const QString &groupId);
    void headerClicked(const QString &groupId);

protected:
    void showEvent(QShowEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WidgetFamily m_family;
    PlaceholderView *m_view;
    std::optional<QPoint> m_pressAt; // global position of a left press not yet released
    QPoint m_startPosition;
    bool m_dragging = false;
};
