#include "platform/servicesmenu.h"

#include "platform/linux/applicationbus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

class BusServicesMenu final : public ServicesMenu
{
public:
    void setProvider(Provider provider) override
    {
        ApplicationBus::instance().provider = std::move(provider);
    }

    // The desktop reads actions from the desktop entries; refreshing the user's desktop
    // database makes a newly installed entry known.
    void refresh() override
    {
        const QString tool =
            QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                               + QStringLiteral("/applications");
        if (tool.isEmpty() || !QFileInfo(folder).isDir())
            return;
        QProcess process;
        process.setProgram(tool);
        process.setArguments({folder});
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.startDetached();
    }

    QString request(const QList<QUrl> &urls) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return bus.lastError().message();
        QDBusMessage call = QDBusMessage::createMethodCall(
            ApplicationBus::serviceName(), ApplicationBus::objectPath(),
            ApplicationBus::interfaceName(), QStringLiteral("AddToZandrit"));
        call << ApplicationBus::texts(urls) << QString();
        const QDBusMessage reply = bus.call(call);
        if (reply.type() != QDBusMessage::ReplyMessage)
            return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
        return {};
    }
};

} // namespace

std::unique_ptr<ServicesMenu> ServicesMenu::createDefault()
{
    return std::make_unique<BusServicesMenu>();
}
