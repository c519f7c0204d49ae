#pragma once

#include <QDBusConnection>
#include <QObject>
#include <optional>

class WidgetHost;

// The widget host's presence on the session bus: it owns the host's service name and answers
// `ReloadTimelines` at the host's object path (see shared/widgethostbus.h).
class HostBus : public QObject
{
    Q_OBJECT
public:
    enum class Registration { Registered, NoBus, NameTaken };

    explicit HostBus(WidgetHost &host);
    // Gives the name and the object back.
    ~HostBus() override;

    // Exports the object and takes the service name on `connection`. NoBus when the connection
    // is not connected; NameTaken (and nothing kept) when another peer owns the name.
    Registration registerOn(const QDBusConnection &connection);

public Q_SLOTS:
    // Rebuilds every timeline of the widget kind `kind`; other kinds do nothing.
    void ReloadTimelines(const QString &kind);

private:
    WidgetHost &m_host;
    std::optional<QDBusConnection> m_connection;
};
