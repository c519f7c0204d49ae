#include "platform/applicationlink.h"

#include "platform/linux/applicationbus.h"
#include "platform/workspace.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

namespace {

// How long the running Zandrit may take to take a URL before the desktop's handler is asked.
constexpr int answerWithin = 5000;

class BusApplicationLink final : public ApplicationLink
{
public:
    void open(const QUrl &url) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        const QString name = ApplicationBus::serviceName();
        if (!bus.isConnected() || !bus.interface()
            || !bus.interface()->isServiceRegistered(name).value()) {
            Workspace::shared().openUrl(url);
            return;
        }
        QDBusMessage call =
            QDBusMessage::createMethodCall(name, ApplicationBus::objectPath(),
                                           ApplicationBus::interfaceName(), QStringLiteral("Open"));
        // Zandrit is started by the desktop's handler, never by the bus.
        call.setAutoStartService(false);
        call << ApplicationBus::texts({url});
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, answerWithin));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [url](QDBusPendingCallWatcher *done) {
                             if (done->isError())
                                 Workspace::shared().openUrl(url);
                             done->deleteLater();
                         });
    }
};

} // namespace

std::unique_ptr<ApplicationLink> ApplicationLink::createDefault()
{
    return std::make_unique<BusApplicationLink>();
}
