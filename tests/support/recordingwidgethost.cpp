#include "support/recordingwidgethost.h"

#include "shared/widgethostbus.h"

#include <QDBusConnection>

RecordingWidgetHost::RecordingWidgetHost()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    m_registered =
        bus.isConnected()
        && bus.registerObject(WidgetHostBus::objectPath(), WidgetHostBus::interfaceName(), this,
                              QDBusConnection::ExportAllSlots)
        && bus.registerService(WidgetHostBus::serviceName());
}

RecordingWidgetHost::~RecordingWidgetHost()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.unregisterService(WidgetHostBus::serviceName());
    bus.unregisterObject(WidgetHostBus::objectPath());
}

void RecordingWidgetHost::ReloadTimelines(const QString &kind)
{
    kinds.append(kind);
    if (onReload)
        onReload(kind);
}
