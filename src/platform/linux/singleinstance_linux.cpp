#include "platform/singleinstance.h"

#include "platform/linux/applicationbus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace {

class BusSingleInstance final : public SingleInstance
{
public:
    Role claim(OpenHandler open) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected() || !bus.interface())
            return Role::Alone;
        ApplicationBus &object = ApplicationBus::instance();
        // The object is in place before the name is taken, so no early call finds it missing.
        if (!bus.registerObject(ApplicationBus::objectPath(), ApplicationBus::interfaceName(),
                                &object, QDBusConnection::ExportAllSlots))
            return Role::Alone;
        object.openHandler = std::move(open);
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
            bus.interface()->registerService(ApplicationBus::serviceName(),
                                             QDBusConnectionInterface::DontQueueService,
                                             QDBusConnectionInterface::DontAllowReplacement);
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
            return Role::First;
        object.openHandler = nullptr;
        bus.unregisterObject(ApplicationBus::objectPath());
        return reply.isValid() ? Role::Running : Role::Alone;
    }

    QString sendOpen(const QStringList &urls) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return bus.lastError().message();
        QDBusMessage call = QDBusMessage::createMethodCall(
            ApplicationBus::serviceName(), ApplicationBus::objectPath(),
            ApplicationBus::interfaceName(), QStringLiteral("Open"));
        call << urls;
        const QDBusMessage reply = bus.call(call);
        if (reply.type() != QDBusMessage::ReplyMessage)
            return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
        return {};
    }
};

} // namespace

std::unique_ptr<SingleInstance> SingleInstance::createDefault()
{
    return std::make_unique<BusSingleInstance>();
}
