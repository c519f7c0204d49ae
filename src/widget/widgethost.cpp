#include "widget/widgethost.h"

#include "platform/applicationlink.h"
#include "platform/loginitem.h"
#include "widget/configurationdialog.h"
#include "widget/widgetwindow.h"
#include "widget/zandritwidget.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

struct WidgetHost::Placed
{
    PlacedWidget widget;
    std::unique_ptr<WidgetWindow> window;
    QTimer timer;
    QPointer<ConfigurationDialog> dialog;
};

namespace {

constexpr int spacing = 16;

// The free part of the screen at `point`, or of the primary screen.
QRect available(std::optional<QPoint> point = std::nullopt)
{
    QScreen *screen = point ? QGuiApplication::screenAt(*point) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

WidgetHost::WidgetHost(const QString &settingsPath, std::unique_ptr<LoginItem> autostart)
    : m_placements(settingsPath)
    , m_autostart(autostart ? std::move(autostart)
                            : LoginItem::createForWidgetHost(
                                  QCoreApplication::applicationFilePath()))
{
}

WidgetHost::~WidgetHost()
{
    for (const auto &placed : m_placed)
        delete placed->dialog;
}

void WidgetHost::setReloadDelay(std::chrono::milliseconds delay)
{
    m_reloadDelay = delay;
}

void WidgetHost::start()
{
    for (const PlacedWidget &widget : m_placements.load()) {
        auto placed = std::make_unique<Placed>();
        placed->widget = widget;
        m_placed.push_back(std::move(placed));
    }
    if (m_placed.empty()) {
        const QRect screen = available();
        const QSize size = WidgetFamilies::size(WidgetFamily::Large);
        auto placed = std::make_unique<Placed>();
        placed->widget = Placements::make(
            WidgetFamily::Large,
            QPoint(screen.right() + 1 - size.width() - 2 * spacing, screen.top() + 2 * spacing));
        m_placed.push_back(std::move(placed));
        save();
    }
    // A failure leaves the widgets as they are; they only do not come back by themselves.
    (void)m_autostart->registerItem();
    // One read of the feed for all of them.
    const std::shared_ptr<const WidgetFeed::Feed> feed = WidgetFeed::current();
    for (const auto &placed : m_placed)
        show(*placed, *feed);
}

void WidgetHost::reloadTimelines(const QString &kind)
{
    if (kind != ZandritWidget::kind)
        return;
    renderAll();
}

void WidgetHost::perform(const QString &widgetId, const InteractiveIntent &intent)
{
    Q_UNUSED(widgetId);
    std::visit([](const auto &each) { each.perform(); }, intent);
    // The view-state files are shared by every placed widget: all of them show the change.
    renderAll();
}

void WidgetHost::configure(const QString &widgetId)
{
    Placed *placed = find(widgetId);
    if (!placed)
        return;
    if (!placed->dialog) {
        auto *dialog = new ConfigurationDialog(placed->widget.configuration, placed->widget.family);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QDialog::accepted, this,
                [this, widgetId, dialog] { setConfiguration(widgetId, dialog->configuration()); });
        placed->dialog = dialog;
    }
    placed->dialog->show();
    placed->dialog->raise();
    placed->dialog->activateWindow();
}

ConfigurationDialog *WidgetHost::dialog(const QString &widgetId) const
{
    const Placed *placed = find(widgetId);
    return placed ? placed->dialog.data() : nullptr;
}

void WidgetHost::setConfiguration(const QString &widgetId, const SelectItemsIntent &configuration)
{
    Placed *placed = find(widgetId);
    if (!placed)
        return;
    placed->widget.configuration = configuration;
    save();
    render(*placed);
}

void WidgetHost::setFamily(const QString &widgetId, WidgetFamily family)
{
    Placed *placed = find(widgetId);
    if (!placed)
        return;
    placed->widget.family = family;
    placed->window->setFamily(family);
    save();
    render(*placed);
}

QString WidgetHost::addWidget(WidgetFamily family, const QPoint &position)
{
    auto placed = std::make_unique<Placed>();
    placed->widget = Placements::make(family, position);
    const QString id = placed->widget.id;
    m_placed.push_back(std::move(placed));
    save();
    show(*m_placed.back(), *WidgetFeed::current());
    return id;
}

void WidgetHost::removeWidget(const QString &widgetId)
{
    const auto it = std::find_if(m_placed.begin(), m_placed.end(),
                                 [&](const auto &placed) { return placed->widget.id == widgetId; });
    if (it == m_placed.end())
        return;
    delete (*it)->dialog;
    // The window may be the sender of the request; it goes once its event is handled.
    (*it)->window.release()->deleteLater();
    m_placed.erase(it);
    save();
    if (m_placed.empty())
        Q_EMIT allRemoved();
}

void WidgetHost::moveWidget(const QString &widgetId, const QPoint &position)
{
    Placed *placed = find(widgetId);
    if (!placed)
        return;
    placed->widget.position = position;
    save();
}

QList<PlacedWidget> WidgetHost::widgets() const
{
    QList<PlacedWidget> widgets;
    for (const auto &placed : m_placed)
        widgets.append(placed->widget);
    return widgets;
}

WidgetWindow *WidgetHost::window(const QString &widgetId) const
{
    const Placed *placed = find(widgetId);
    return placed ? placed->window.get() : nullptr;
}

std::optional<std::chrono::milliseconds> WidgetHost::nextReloadIn(const QString &widgetId) const
{
    const Placed *placed = find(widgetId);
    if (!placed || !placed->timer.isActive())
        return std::nullopt;
    return placed->timer.remainingTimeAsDuration();
}

WidgetHost::Placed *WidgetHost::find(const QString &widgetId) const
{
    for (const auto &placed : m_placed) {
        if (placed->widget.id == widgetId)
            return placed.get();
    }
    return nullptr;
}

void WidgetHost::show(Placed &placed, const WidgetFeed::Feed &feed)
{
    const QString id = placed.widget.id;
    auto window = std::make_unique<WidgetWindow>(placed.widget.family, placed.widget.position);
    WidgetWindow *raw = window.get();
    connect(raw, &WidgetWindow::configureRequested, this, [this, id] { configure(id); });
    connect(raw, &WidgetWindow::familyRequested, this,
            [this, id](WidgetFamily family) { setFamily(id, family); });
    connect(raw, &WidgetWindow::addRequested, this,
            [this, raw](WidgetFamily family) { addWidget(family, nextTo(*raw, family)); });
    connect(raw, &WidgetWindow::removeRequested, this, [this, id] { removeWidget(id); });
    connect(raw, &WidgetWindow::moved, this,
            [this, id](const QPoint &position) { moveWidget(id, position); });
    connect(raw, &WidgetWindow::linkActivated, this,
            [](const QUrl &url) { ApplicationLink::shared().open(url); });
    connect(raw, &WidgetWindow::intentRequested, this,
            [this, id](const InteractiveIntent &intent) { perform(id, intent); });
    placed.window = std::move(window);

    placed.timer.setSingleShot(true);
    connect(&placed.timer, &QTimer::timeout, this, [this, id] {
        if (Placed *current = find(id))
            render(*current);
    });
    render(placed, feed);
    raw->show();
}

void WidgetHost::renderAll()
{
    // One read of the feed for all of them.
    const std::shared_ptr<const WidgetFeed::Feed> feed = WidgetFeed::current();
    for (const auto &placed : m_placed)
        render(*placed, *feed);
}

void WidgetHost::render(Placed &placed)
{
    render(placed, *WidgetFeed::current());
}

void WidgetHost::render(Placed &placed, const WidgetFeed::Feed &feed)
{
    const Timeline timeline =
        m_provider.timeline(placed.widget.configuration, placed.widget.family, feed);
    placed.window->showEntry(timeline.entries.constFirst());
    const qint64 delay =
        m_reloadDelay
            ? m_reloadDelay->count()
            : std::max<qint64>(0, QDateTime::currentDateTime().msecsTo(timeline.reloadAfter));
    placed.timer.start(std::chrono::milliseconds(delay));
    Q_EMIT rendered(placed.widget.id);
}

void WidgetHost::save() const
{
    m_placements.save(widgets());
    if (m_placed.empty())
        (void)m_autostart->unregisterItem();
    else if (!m_autostart->isEnabled())
        (void)m_autostart->registerItem();
}

QPoint WidgetHost::nextTo(const WidgetWindow &window, WidgetFamily family) const
{
    const QSize size = WidgetFamilies::size(family);
    const QRect screen = available(window.geometry().center());
    const QRect beside(window.geometry().topRight() + QPoint(spacing + 1, 0), size);
    if (screen.contains(beside))
        return beside.topLeft();
    const QRect below(window.geometry().bottomLeft() + QPoint(0, spacing + 1), size);
    if (screen.contains(below))
        return below.topLeft();
    return window.pos() + QPoint(2 * spacing, 2 * spacing);
}
