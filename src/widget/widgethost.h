#pragma once

#include "platform/loginitem.h"
#include "widget/intents.h"
#include "widget/placements.h"
#include "widget/provider.h"

#include <QObject>
#include <QPointer>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class ConfigurationDialog;
class QTimer;
class WidgetWindow;

// Hosts the placed widgets: one window each, kept in the host's settings, each drawing the
// timeline the provider builds for it and asking again when the timeline says so. While at least
// one widget is placed, the host is registered to start at login (its own login item), so the
// widgets come back with the next session; removing the last widget removes that registration.
class WidgetHost : public QObject
{
    Q_OBJECT
public:
    // Without a login item given, the host's own autostart entry for the running program.
    explicit WidgetHost(const QString &settingsPath = Placements::defaultFilePath(),
                        std::unique_ptr<LoginItem> autostart = nullptr);
    ~WidgetHost() override;

    // From now on each timeline is asked for again `delay` after it was drawn instead of at the
    // moment the timeline names.
    void setReloadDelay(std::chrono::milliseconds delay);

    // Shows every placed widget and draws its timeline. With none placed, places one large
    // widget near the top-right corner of the primary screen first. Registers the host to start
    // at login (written anew, so it names this program).
    void start();

    // Rebuilds the timeline of every placed widget when `kind` is the widget's kind; any other
    // kind does nothing.
    void reloadTimelines(const QString &kind);

    // Runs `intent` for the widget and then draws every placed widget's timeline anew, since
    // the view state it changes is shared by all of them.
    void perform(const QString &widgetId, const InteractiveIntent &intent);

    // Opens the configuration dialog of the widget, or raises the one already open.
    void configure(const QString &widgetId);
    // The open configuration dialog of the widget, if any.
    ConfigurationDialog *dialog(const QString &widgetId) const;

    // Stores the widget's configuration and draws it anew.
    void setConfiguration(const QString &widgetId, const SelectItemsIntent &configuration);
    // Gives the widget another family (size), stores it and draws it anew.
    void setFamily(const QString &widgetId, WidgetFamily family);
    // Places, stores, shows and draws a new widget; returns its id.
    QString addWidget(WidgetFamily family, const QPoint &position);
    // Removes the widget from the desktop and the settings; removing the last one emits
    // `allRemoved`.
    void removeWidget(const QString &widgetId);
    // Stores the widget's new position.
    void moveWidget(const QString &widgetId, const QPoint &position);

    // The placed widgets in the order they were placed.
    QList<PlacedWidget> widgets() const;
    // The window of a placed widget; null for an unknown id.
    WidgetWindow *window(const QString &widgetId) const;
    // How long until the widget's timeline is asked for again; nothing for an unknown id.
    std::optional<std::chrono::milliseconds> nextReloadIn(const QString &widgetId) const;

Q_SIGNALS:
    // A widget's timeline was drawn.
    void rendered(const QString &widgetId);
    // The last widget was removed.
    void allRemoved();

private:
    struct Placed;

    Placed *find(const QString &widgetId) const;
    void show(Placed &placed, const WidgetFeed::Feed &feed);
    void render(Placed &placed);
    void render(Placed &placed, const WidgetFeed::Feed &feed);
    // Draws every placed widget's timeline anew.
    void renderAll();
    // Stores the placed widgets, and keeps the login registration while any is placed.
    void save() const;
    QPoint nextTo(const WidgetWindow &window, WidgetFamily family) const;

    Placements m_placements;
    std::unique_ptr<LoginItem> m_autostart;
    Provider m_provider;
    std::optional<std::chrono::milliseconds> m_reloadDelay;
    std::vector<std::unique_ptr<Placed>> m_placed;
};
