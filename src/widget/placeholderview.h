#pragma once

#include "widget/widgetfamily.h"
#include "widget/zandritentry.h"

#include <QFontMetrics>
#include <QList>
#include <QRect>
#include <QWidget>

// One area of the plain view: where it is drawn, what it says and what a click on it means.
struct PlaceholderRegion
{
    enum class Kind { Tile, Chip, Header, Empty, System };

    Kind kind = Kind::Tile;
    QRect rect; // in the widget window's coordinates
    QString text;
    QString target;           // the entry id of a tile, the group id of a chip or header
    bool highlighted = false; // an active chip, a running entry, a collapsed header
};

// Where the plain view puts everything of `entry` in a widget of `family`, text measured with
// `metrics`. Regions that do not fit are left out. A small widget's one tile covers the whole
// content, so a click anywhere runs it.
QList<PlaceholderRegion> placeholderLayout(const ZandritEntry &entry, WidgetFamily family,
                                           const QFontMetrics &metrics);

// A plain drawing of an entry until the real widget views exist: the chips, the tiles' names
// (under their group headers when sectioned) and the system bar as text.
class PlaceholderView : public QWidget
{
    Q_OBJECT
public:
    explicit PlaceholderView(QWidget *parent = nullptr);

    // Shows `entry` laid out for `family`.
    void setEntry(const ZandritEntry &entry, WidgetFamily family);
    const ZandritEntry &entry() const { return m_entry; }

    // The regions as they are drawn now.
    QList<PlaceholderRegion> regions() const;

Q_SIGNALS:
    // A click (press and release) on a tile, a chip or a group header.
    void tileClicked(const QString &itemId);
    void chipClicked(const QString &groupId);
    void headerClicked(const QString &groupId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    const PlaceholderRegion *regionAt(const QList<PlaceholderRegion> &regions,
                                      const QPoint &point) const;

    ZandritEntry m_entry;
    WidgetFamily m_family = WidgetFamily::Large;
    int m_pressed = -1; // the region under the last press, or -1
};
