#include "platform/notifications.h"

#include "buildsettings.h"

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
        // The desktop entry's id lets the server show Zandrit's name and icon and group its
        // notifications; the icon is the one the entry names, for servers that do not look.
        QVariantMap hints;
        hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(BuildSettings::appId));
        call << QStringLiteral("Zandrit")                    // application name
             << uint(0)                                      // replaces no earlier notification
             << QString::fromLatin1(BuildSettings::iconName) // application icon
             << title << body << QStringList() << hints << int(-1); // the server's default time-out
        bus.send(call);
    }
};

} // namespace

std::unique_ptr<Notifications> Notifications::createDefault()
{
    return std::make_unique<DesktopNotifications>();
}
