#include "platform/linux/widgethostservice_linux.h"

#include "shared/widgethostbus.h"

WidgetHostObject::WidgetHostObject(WidgetHostService::ReloadHandler reload)
    : m_reload(std::move(reload))
{
}

void WidgetHostObject::setHandler(WidgetHostService::ReloadHandler reload)
{
    m_reload = std::move(reload);
}

void WidgetHostObject::ReloadTimelines(const QString &kind)
{
    if (m_reload)
        m_reload(kind);
}

BusWidgetHostService::BusWidgetHostService(const QDBusConnection &connection)
    : m_connection(connection)
{
}

BusWidgetHostService::~BusWidgetHostService()
{
    release();
}

WidgetHostService::Registration BusWidgetHostService::claim(ReloadHandler reload)
{
    if (m_object) {
        m_object->setHandler(std::move(reload));
        return Registration::Registered;
    }
    if (!m_connection.isConnected())
        return Registration::NoBus;
    auto object = std::make_unique<WidgetHostObject>(std::move(reload));
    // The object is in place before the name is taken, so that no early call finds it missing.
    if (!m_connection.registerObject(WidgetHostBus::objectPath(), WidgetHostBus::interfaceName(),
                                     object.get(), QDBusConnection::ExportAllSlots))
        return Registration::NameTaken;
    if (!m_connection.registerService(WidgetHostBus::serviceName())) {
        m_connection.unregisterObject(WidgetHostBus::objectPath());
        return Registration::NameTaken;
    }
    m_object = std::move(object);
    return Registration::Registered;
}

void BusWidgetHostService::release()
{
    if (!m_object)
        return;
    m_connection.unregisterService(WidgetHostBus::serviceName());
    m_connection.unregisterObject(WidgetHostBus::objectPath());
    m_object.reset();
}

std::unique_ptr<WidgetHostService> WidgetHostService::createDefault()
{
    return std::make_unique<BusWidgetHostService>(QDBusConnection::sessionBus());
}
