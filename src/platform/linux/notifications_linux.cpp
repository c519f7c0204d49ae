#include "platform/notifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace {

// org.freedesktop.Notifications on the session bus. The call is sent without waiting: when no
// service answers, the bus's error reply is dropped, which is the "not allowed" case.
class DesktopNotifications final : public Notifications
{
public:
    void post(const QString &title, const QString &body) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"),
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
        call << QStringLiteral("Zandrit") // application name
             << uint(0)                   // replaces no earlier notification
             << QString()                 // no icon
             << title << body << QStringList() << QVariantMap()
             << int(-1); // the server's default time-out
        bus.send(call);
    }
};

} // namespace

std::unique_ptr<Notifications> Notifications::createDefault()
{
    return std::make_unique<DesktopNotifications>();
}
