#include "widget/widgetaccessible.h"

#include "widget/widgetscene.h"
#include "widget/widgetsurface.h"
#include "widget/widgetwindow.h"

#include <QHash>
#include <QWindow>

namespace {

// The interfaces Qt made for the widget windows, so that a new drawing can retire the children
// of an interface that exists, and makes none for a window that nobody asked about.
QHash<const WidgetWindow *, WidgetWindowAccessible *> &windowInterfaces()
{
    static QHash<const WidgetWindow *, WidgetWindowAccessible *> interfaces;
    return interfaces;
}

QAccessibleInterface *create(const QString &className, QObject *object)
{
    if (className == QLatin1String("WidgetWindow")) {
        if (auto *window = qobject_cast<WidgetWindow *>(object))
            return new WidgetWindowAccessible(window);
    }
    return nullptr;
}

void announce(QAccessibleInterface *interface, QAccessible::Event type)
{
    QAccessibleEvent event(interface, type);
    QAccessible::updateAccessibility(&event);
}

} // namespace

QList<WidgetAccessiblePart> WidgetAccessibility::parts(const WidgetScene &scene)
{
    const QList<WidgetHotspot> &hotspots = scene.hotspots();
    const QList<SceneLabel> &labels = scene.labels();
    QList<WidgetAccessiblePart> parts;
    parts.reserve(hotspots.size() + labels.size());
    qsizetype label = 0;
    const auto labelsBefore = [&](qsizetype hotspot) {
        for (; label < labels.size() && labels[label].hotspotsBefore <= hotspot; ++label)
            parts.append({QAccessible::StaticText, labels[label].text, labels[label].rect});
    };
    for (qsizetype i = 0; i < hotspots.size(); ++i) {
        labelsBefore(i);
        const WidgetHotspot &hotspot = hotspots[i];
        const QAccessible::Role role =
            std::holds_alternative<QUrl>(hotspot.action) ? QAccessible::Link : QAccessible::Button;
        parts.append({role, hotspot.accessibleName, hotspot.rect, i});
    }
    labelsBefore(hotspots.size());
    return parts;
}

void WidgetAccessibility::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(create);
        return true;
    }();
    Q_UNUSED(installed);
}

void WidgetAccessibility::sceneChanged(WidgetWindow *window)
{
    if (WidgetWindowAccessible *interface = windowInterfaces().value(window))
        interface->renew();
}

WidgetWindowAccessible::WidgetWindowAccessible(WidgetWindow *window)
    : QAccessibleWidget(window, QAccessible::Window)
{
    windowInterfaces().insert(window, this);
}

WidgetWindowAccessible::~WidgetWindowAccessible()
{
    retire(false);
    // The window may be half destroyed already: find the entry by its interface.
    windowInterfaces().removeIf([this](const auto &entry) { return entry.value() == this; });
}

WidgetSurface *WidgetWindowAccessible::surface() const
{
    auto *window = qobject_cast<WidgetWindow *>(widget());
    return window ? window->view() : nullptr;
}

void WidgetWindowAccessible::retire(bool announceIt) const
{
    for (const QAccessible::Id id : std::as_const(m_children)) {
        if (!id)
            continue;
        auto *part = static_cast<WidgetPartAccessible *>(QAccessible::accessibleInterface(id));
        if (part && announceIt)
            announce(part, QAccessible::ObjectDestroyed);
        if (part)
            part->retire();
        QAccessible::deleteAccessibleInterface(id);
    }
    m_children.clear();
    m_parts.clear();
    m_synced = false;
}

void WidgetWindowAccessible::sync() const
{
    const WidgetSurface *view = surface();
    if (!view) {
        if (m_synced || !m_children.isEmpty())
            retire(false);
        return;
    }
    if (m_synced && m_generation == view->generation())
        return;
    retire(false);
    m_parts = WidgetAccessibility::parts(view->scene());
    m_children = QList<QAccessible::Id>(m_parts.size(), 0);
    m_generation = view->generation();
    m_synced = true;
}

void WidgetWindowAccessible::renew()
{
    retire(true);
    sync();
    for (int i = 0; i < childCount(); ++i)
        announce(child(i), QAccessible::ObjectCreated);
}

int WidgetWindowAccessible::childCount() const
{
    sync();
    return int(m_parts.size());
}

QAccessibleInterface *WidgetWindowAccessible::child(int index) const
{
    sync();
    if (index < 0 || index >= m_parts.size())
        return nullptr;
    if (!m_children[index]) {
        auto *window = qobject_cast<WidgetWindow *>(widget());
        m_children[index] = QAccessible::registerAccessibleInterface(
            new WidgetPartAccessible(window, m_parts[index]));
    }
    return QAccessible::accessibleInterface(m_children[index]);
}

int WidgetWindowAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    sync();
    if (!child)
        return -1;
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface *>(child));
    return int(m_children.indexOf(id));
}

// The part last drawn under the point, as a click would find it; a part only spoken when no
// hotspot is there.
QAccessibleInterface *WidgetWindowAccessible::childAt(int x, int y) const
{
    const WidgetSurface *view = surface();
    if (!view)
        return nullptr;
    sync();
    const QPointF point = view->mapFromGlobal(QPointF(x, y));
    const WidgetHotspot *hotspot = view->scene().hotspotAt(point);
    for (int i = 0; i < m_parts.size(); ++i) {
        const WidgetAccessiblePart &part = m_parts[i];
        if (hotspot ? part.hotspot == hotspot - view->scene().hotspots().constData()
                    : part.hotspot < 0 && part.rect.contains(point))
            return child(i);
    }
    return nullptr;
}

WidgetPartAccessible::WidgetPartAccessible(WidgetWindow *window, WidgetAccessiblePart part)
    : m_window(window)
    , m_part(std::move(part))
{
}

bool WidgetPartAccessible::isValid() const
{
    return m_live && m_window;
}

QWindow *WidgetPartAccessible::window() const
{
    return m_window ? m_window->windowHandle() : nullptr;
}

QAccessibleInterface *WidgetPartAccessible::parent() const
{
    return m_window ? QAccessible::queryAccessibleInterface(m_window.data()) : nullptr;
}

QString WidgetPartAccessible::text(QAccessible::Text type) const
{
    return type == QAccessible::Name ? m_part.name : QString();
}

QRect WidgetPartAccessible::rect() const
{
    if (!m_window)
        return {};
    const QRect local = m_part.rect.toAlignedRect();
    return QRect(m_window->view()->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State WidgetPartAccessible::state() const
{
    QAccessible::State state;
    if (!m_window || !m_window->isVisible()) {
        state.invisible = true;
        state.offscreen = true;
    }
    return state;
}

void *WidgetPartAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface && m_part.hotspot >= 0)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

QStringList WidgetPartAccessible::actionNames() const
{
    if (m_part.hotspot < 0)
        return {};
    return {pressAction()};
}

void WidgetPartAccessible::doAction(const QString &actionName)
{
    if (actionName != pressAction() || !isValid() || m_part.hotspot < 0)
        return;
    // An intent draws the widget anew, which deletes this interface: nothing of it is touched
    // after the click is done.
    const QPointer<WidgetWindow> window = m_window;
    const qsizetype hotspot = m_part.hotspot;
    window->view()->activate(hotspot);
}
