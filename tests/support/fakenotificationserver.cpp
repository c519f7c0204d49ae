#include "support/fakenotificationserver.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace {
const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

FakeNotificationServer::FakeNotificationServer()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    m_registered =
        bus.isConnected()
        && bus.registerObject(objectPath, serviceName, this, QDBusConnection::ExportAllSlots)
        && bus.registerService(serviceName);
}

FakeNotificationServer::~FakeNotificationServer()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.unregisterService(serviceName);
    bus.unregisterObject(objectPath);
}

QStringList FakeNotificationServer::bodies() const
{
    QStringList result;
    for (const Call &call : calls)
        result.append(call.body);
    return result;
}

uint FakeNotificationServer::Notify(const QString &appName, uint replacesId, const QString &appIcon,
                                    const QString &summary, const QString &body,
                                    const QStringList &actions, const QVariantMap &hints,
                                    int expireTimeout)
{
    calls.append({appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout});
    return uint(calls.size());
}
