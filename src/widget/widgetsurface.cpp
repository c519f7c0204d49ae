#include "widget/widgetsurface.h"

#include "widget/zandritwidgetview.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

std::optional<qsizetype> indexAt(const WidgetScene &scene, const QPointF &point)
{
    const WidgetHotspot *hotspot = scene.hotspotAt(point);
    if (!hotspot)
        return std::nullopt;
    return hotspot - scene.hotspots().constData();
}

} // namespace

WidgetSurface::WidgetSurface(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    relayout();
}

void WidgetSurface::setEntry(const ZandritEntry &entry, WidgetFamily family)
{
    m_entry = ZandritWidgetView::drawable(entry);
    m_family = family;
    m_pressed.reset();
    relayout();
}

void WidgetSurface::relayout()
{
    m_scene = ZandritWidgetView{m_family, m_entry}.scene(WidgetStyle(palette(), font()));
    ++m_generation;
    setFixedSize(WidgetFamilies::size(m_family));
    update();
    Q_EMIT sceneChanged();
}

bool WidgetSurface::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const WidgetHotspot *hotspot = m_scene->hotspotAt(help->pos());
        if (hotspot && !hotspot->tooltip.isEmpty())
            QToolTip::showText(help->globalPos(), hotspot->tooltip, this,
                               hotspot->rect.toAlignedRect());
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void WidgetSurface::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        relayout();
    QWidget::changeEvent(event);
}

void WidgetSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_scene->paint(painter);
}

void WidgetSurface::mouseMoveEvent(QMouseEvent *event)
{
    setCursor(m_scene->hotspotAt(event->position()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void WidgetSurface::mousePressEvent(QMouseEvent *event)
{
    m_pressed.reset();
    if (event->button() == Qt::LeftButton)
        m_pressed = indexAt(*m_scene, event->position());
}

void WidgetSurface::mouseReleaseEvent(QMouseEvent *event)
{
    const std::optional<qsizetype> pressed = std::exchange(m_pressed, std::nullopt);
    if (event->button() != Qt::LeftButton || !pressed
        || indexAt(*m_scene, event->position()) != pressed)
        return;
    activate(*pressed);
}

void WidgetSurface::activate(qsizetype index)
{
    if (index < 0 || index >= m_scene->hotspots().size())
        return;
    // A copy: an intent draws the widget anew, which replaces the scene.
    const WidgetAction action = m_scene->hotspots().at(index).action;
    if (const QUrl *url = std::get_if<QUrl>(&action))
        Q_EMIT linkActivated(*url);
    else
        Q_EMIT intentRequested(std::get<InteractiveIntent>(action));
}
