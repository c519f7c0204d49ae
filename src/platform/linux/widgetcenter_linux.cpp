#include "platform/widgetcenter.h"

#include "shared/widgethostbus.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace {

// The widget host on the session bus. The call is sent without waiting for its reply: a busy
// host never holds up the caller, and when no one owns the name the bus's error reply is
// dropped unread. The host is never started by the bus on our behalf.
class BusWidgetCenter final : public WidgetCenter
{
public:
    void reloadTimelines(const QString &kind) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        QDBusMessage call = QDBusMessage::createMethodCall(
            WidgetHostBus::serviceName(), WidgetHostBus::objectPath(),
            WidgetHostBus::interfaceName(), WidgetHostBus::reloadTimelinesMethod);
        call.setAutoStartService(false);
        call << kind;
        bus.send(call);
    }
};

} // namespace

std::unique_ptr<WidgetCenter> WidgetCenter::createDefault()
{
    return std::make_unique<BusWidgetCenter>();
}
