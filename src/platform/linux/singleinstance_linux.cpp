#include "platform/singleinstance.h"

#include "platform/linux/applicationbus.h"
#include "platform/linux/handover.h"
#include "platform/linux/handoverserver.h"
#include "platform/linux/storelock.h"
#include "platform/systemlog.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <unistd.h>

namespace {

// The store's lock and the hand-over socket decide between starts on one store; the session
// bus, where there is one, adds the application's name for the desktop's peers.
class LinuxSingleInstance final : public SingleInstance
{
public:
    ~LinuxSingleInstance() override
    {
        if (m_listenFd >= 0 && !m_server)
            ::close(m_listenFd);
    }

    Lock lockStore(const QString &storeFilePath) override
    {
        m_lock = std::make_unique<StoreLock>(storeFilePath);
        switch (m_lock->state()) {
        case StoreLock::State::Held: return Lock::Held;
        case StoreLock::State::Unavailable:
            SystemLog::shared().write(
                QStringLiteral("Zandrit: Einträge können nicht gesperrt werden: ")
                + m_lock->error());
            return Lock::Unavailable;
        case StoreLock::State::Taken: break;
        }
        QString error;
        m_socketPath = HandOver::socketPath(storeFilePath, &error);
        if (!m_socketPath.isEmpty())
            m_listenFd = HandOver::listen(m_socketPath, &error);
        if (m_listenFd < 0) {
            m_socketPath.clear();
            SystemLog::shared().write(
                QStringLiteral("Zandrit: Keine Übergabe ohne Sitzungsbus möglich: ") + error);
        }
        m_lock->writeRecord(m_socketPath);
        return Lock::Taken;
    }

    QString handOver(Request request, const QStringList &urls) override
    {
        if (!m_lock)
            return QStringLiteral("kein laufendes Zandrit gefunden");
        bool delivered = false;
        const QString error = HandOver::toHolder(*m_lock, request, urls, &delivered);
        if (error.isEmpty() || delivered || m_lock->state() != StoreLock::State::Held)
            return error;
        return ApplicationBus::handOver(m_lock->holderPid(), request, urls).value_or(error);
    }

    std::optional<QString> handOverOnBus(const QString &storeFilePath, Request request,
                                         const QStringList &urls) override
    {
        const StoreLock lock(storeFilePath);
        if (lock.state() != StoreLock::State::Held)
            return std::nullopt;
        return ApplicationBus::handOver(lock.holderPid(), request, urls);
    }

    Role claim(OpenHandler open) override
    {
        ApplicationBus &object = ApplicationBus::instance();
        object.openHandler = std::move(open);
        const Role role = claimBusName(object);
        if (role == Role::Running) {
            object.openHandler = nullptr;
            return role;
        }
        if (m_listenFd >= 0 && !m_server) {
            m_server = std::make_unique<HandOverServer>(
                m_listenFd, m_socketPath, [&object](Request request, const QStringList &urls) {
                    if (request == Request::AddToZandrit)
                        return object.addToZandrit(urls, QString());
                    object.open(urls);
                    return QString();
                });
            // The socket goes when the application ends normally; after a crash the next
            // instance on this store removes it.
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                             m_server.get(), [this] { m_server.reset(); });
        }
        return role;
    }

    QString handOverAddress() const override { return m_server ? m_socketPath : QString(); }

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

private:
    static Role claimBusName(ApplicationBus &object)
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected() || !bus.interface())
            return Role::Alone;
        // The object is in place before the name is taken, so no early call finds it missing.
        if (!bus.registerObject(ApplicationBus::objectPath(), ApplicationBus::interfaceName(),
                                &object, QDBusConnection::ExportAllSlots))
            return Role::Alone;
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
            bus.interface()->registerService(ApplicationBus::serviceName(),
                                             QDBusConnectionInterface::DontQueueService,
                                             QDBusConnectionInterface::DontAllowReplacement);
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
            return Role::First;
        bus.unregisterObject(ApplicationBus::objectPath());
        return reply.isValid() ? Role::Running : Role::Alone;
    }

    std::unique_ptr<StoreLock> m_lock;
    QString m_socketPath;
    int m_listenFd = -1;
    std::unique_ptr<HandOverServer> m_server;
};

} // namespace

std::unique_ptr<SingleInstance> SingleInstance::createDefault()
{
    return std::make_unique<LinuxSingleInstance>();
}
