#pragma once

#include "widget/intents.h"
#include "widget/statusdot.h"
#include "widget/widgetstyle.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QUrl>
#include <variant>

class QPainter;

// What a click on a part of the widget does: open a "zandrit" URL, or run an intent in the host.
using WidgetAction = std::variant<QUrl, InteractiveIntent>;

// One part of a drawn widget that reacts to the pointer.
struct WidgetHotspot
{
    enum class Role {
        Tile,   // an entry's tile; `target` is the entry id
        Chip,   // a filter chip; `target` is the group id, empty for all entries
        Header, // a collapsible group header; `target` is the group id
        More,   // the "+N" chip
        Status, // an item of the system bar or the status row; `target` is its URL's target
        Widget, // the whole small widget; `target` is the entry id
    };

    Role role = Role::Tile;
    QString target;
    QRectF rect; // in the widget's points
    WidgetAction action;
    QString tooltip;        // the whole text of what is shown shortened; empty when nothing is
    QString accessibleName; // what a screen reader says
};

// A text of one line (or several, when `wrap` is on), already shortened to fit its rectangle.
struct SceneText
{
    QRectF rect;
    QString text;
    TextStyle style = TextStyle::Body;
    bool semibold = false;
    QColor colour;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    qreal scale = 1.0; // below 1 for a text that shrank to fit
    bool wrap = false;
    // The text reads from right to left (an ellipsis then stands on its left when its end is
    // cut); the alignment stays as given.
    bool rightToLeft = false;
};

// A symbol of the desktop's catalogue in one colour.
struct SceneSymbol
{
    QRectF rect;
    QString name;
    QColor colour;
};

// An image fitted into `rect` with its aspect ratio kept, centred.
struct SceneImage
{
    QRectF rect;
    QImage image;
};

// A filled and/or stroked rounded rectangle; a stroke lies inside the edge.
struct SceneShape
{
    QRectF rect;
    qreal radius = 0;
    QColor fill = Qt::transparent;
    QColor stroke = Qt::transparent;
    qreal strokeWidth = 0;
};

using ScenePrimitive = std::variant<SceneText, SceneSymbol, SceneImage, SceneShape>;

// A part of the widget that a screen reader speaks but that does not react to the pointer, such
// as a status item that is no link.
struct SceneLabel
{
    QRectF rect; // in the widget's points
    QString text;
    qsizetype hotspotsBefore = 0; // how many hotspots were added before it: its reading place
};

// One drawing of a widget: what it paints, back to front, and where it reacts to the pointer.
// Views add to it while they are laid out; painting then only draws what is there.
class WidgetScene
{
public:
    WidgetScene(const WidgetStyle &style, const QSizeF &size);

    const WidgetStyle &style() const { return m_style; }
    QSizeF size() const { return m_size; }
    QRectF rect() const { return QRectF(QPointF(0, 0), m_size); }

    void add(ScenePrimitive primitive) { m_primitives.append(std::move(primitive)); }
    void addHotspot(WidgetHotspot hotspot) { m_hotspots.append(std::move(hotspot)); }
    // Adds a part that is only spoken, read after the hotspots added so far.
    void addLabel(const QRectF &rect, const QString &text)
    {
        m_labels.append(SceneLabel{rect, text, m_hotspots.size()});
    }

    // The width `text` takes in `style` on one line; of a text longer than any line shows, the
    // width of what a line could show.
    qreal textWidth(const QString &text, TextStyle style, bool semibold = false) const;
    // `text` shortened with an ellipsis at `mode` to `width`; empty when not even the ellipsis
    // fits. Only what a line could show of the text is laid out.
    QString elided(const QString &text, TextStyle style, bool semibold, qreal width,
                   Qt::TextElideMode mode = Qt::ElideRight) const;
    // Adds `shown` (what is drawn of `text`) as one line in `rect`, reading in the direction of
    // `text`.
    void addText(const QRectF &rect, const QString &shown, const QString &text, TextStyle style,
                 bool semibold, const QColor &colour,
                 Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter, qreal scale = 1.0);

    const QList<ScenePrimitive> &primitives() const { return m_primitives; }
    const QList<WidgetHotspot> &hotspots() const { return m_hotspots; }
    // The parts that are only spoken, in the order they were added.
    const QList<SceneLabel> &labels() const { return m_labels; }
    // The hotspot under `point`: the one added last of those that contain it; null for none.
    const WidgetHotspot *hotspotAt(const QPointF &point) const;

    // Where the system bar is drawn; empty when there is none.
    QRectF systemBar() const { return m_systemBar; }
    void setSystemBar(const QRectF &rect) { m_systemBar = rect; }

    // Paints everything in order; the painter's device is in points.
    void paint(QPainter &painter) const;
    // The drawing as an image of `ratio` device pixels per point.
    QImage render(qreal ratio = 1.0) const;

private:
    WidgetStyle m_style;
    QSizeF m_size;
    QList<ScenePrimitive> m_primitives;
    QList<WidgetHotspot> m_hotspots;
    QList<SceneLabel> m_labels;
    QRectF m_systemBar;
};
