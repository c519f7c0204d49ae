#include "widget/hostbus.h"

#include "shared/widgethostbus.h"
#include "widget/widgethost.h"

HostBus::HostBus(WidgetHost &host)
    : m_host(host)
{
}

HostBus::~HostBus()
{
    if (!m_connection)
        return;
    m_connection->unregisterService(WidgetHostBus::serviceName());
    m_connection->unregisterObject(WidgetHostBus::objectPath());
}

HostBus::Registration HostBus::registerOn(const QDBusConnection &connection)
{
    if (!connection.isConnected())
        return Registration::NoBus;
    QDBusConnection bus = connection;
    if (!bus.registerObject(WidgetHostBus::objectPath(), WidgetHostBus::interfaceName(), this,
                            QDBusConnection::ExportAllSlots))
        return Registration::NameTaken;
    if (!bus.registerService(WidgetHostBus::serviceName())) {
        bus.unregisterObject(WidgetHostBus::objectPath());
        return Registration::NameTaken;
    }
    m_connection = bus;
    return Registration::Registered;
}

void HostBus::ReloadTimelines(const QString &kind)
{
    m_host.reloadTimelines(kind);
}
