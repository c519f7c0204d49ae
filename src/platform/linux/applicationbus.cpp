#include "platform/linux/applicationbus.h"

#include "buildsettings.h"
#include "platform/linux/gio.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

ApplicationBus &ApplicationBus::instance()
{
    static ApplicationBus *object = new ApplicationBus;
    return *object;
}

QString ApplicationBus::serviceName()
{
    return QString::fromLatin1(BuildSettings::appId);
}

QString ApplicationBus::objectPath()
{
    return QLatin1Char('/') + serviceName().replace(QLatin1Char('.'), QLatin1Char('/'));
}

QString ApplicationBus::interfaceName()
{
    return serviceName();
}

QString ApplicationBus::refusedErrorName()
{
    return serviceName() + QStringLiteral(".Error.Refused");
}

QStringList ApplicationBus::texts(const QList<QUrl> &urls)
{
    QStringList result;
    result.reserve(urls.size());
    for (const QUrl &url : urls)
        result.append(url.toString(QUrl::FullyEncoded));
    return result;
}

QList<QUrl> ApplicationBus::urls(const QStringList &texts)
{
    QList<QUrl> result;
    result.reserve(texts.size());
    for (const QString &text : texts)
        result.append(QUrl(text));
    return result;
}

std::optional<QString> ApplicationBus::handOver(qint64 holderPid, SingleInstance::Request request,
                                                const QStringList &urls)
{
    // A later start calls through GIO's bus connection: it needs no application object, and
    // nothing of it is torn down while the process ends (Qt's bus thread may still handle a
    // message then, after the process has let go of its types).
    if (holderPid <= 0)
        return std::nullopt;
    GError *error = nullptr;
    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return std::nullopt;
    }
    const QByteArray service = serviceName().toUtf8();
    std::optional<QString> result;
    GVariant *owner = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetConnectionUnixProcessID", g_variant_new("(s)", service.constData()),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    guint32 ownerPid = 0;
    if (owner) {
        g_variant_get(owner, "(u)", &ownerPid);
        g_variant_unref(owner);
    }
    g_clear_error(&error);
    if (ownerPid > 0 && qint64(ownerPid) == holderPid) {
        GVariantBuilder texts;
        g_variant_builder_init(&texts, G_VARIANT_TYPE("as"));
        for (const QString &url : urls)
            g_variant_builder_add(&texts, "s", url.toUtf8().constData());
        const bool add = request == SingleInstance::Request::AddToZandrit;
        GVariant *arguments =
            add ? g_variant_new("(ass)", &texts, "") : g_variant_new("(as)", &texts);
        GVariant *reply = g_dbus_connection_call_sync(
            bus, service.constData(), objectPath().toUtf8().constData(),
            interfaceName().toUtf8().constData(), add ? "AddToZandrit" : "Open", arguments, nullptr,
            G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, &error);
        if (reply) {
            g_variant_unref(reply);
            result = QString();
        } else {
            g_dbus_error_strip_remote_error(error);
            result = QString::fromUtf8(error->message);
            g_clear_error(&error);
        }
    }
    g_object_unref(bus);
    return result;
}

void ApplicationBus::open(const QStringList &urls)
{
    if (!openHandler)
        return;
    // Answer first: handling may wait for the user (a launch's alert), the caller must not.
    QMetaObject::invokeMethod(
        this, [handler = openHandler, urls] { handler(urls); }, Qt::QueuedConnection);
}

QString ApplicationBus::addToZandrit(const QStringList &urls, const QString &userData)
{
    if (!provider)
        return QCoreApplication::translate("Zandrit", "Zandrit startet noch, bitte gleich noch "
                                                      "einmal versuchen.");
    return provider(ApplicationBus::urls(urls), userData);
}

void ApplicationBus::Open(const QStringList &urls)
{
    open(urls);
}

void ApplicationBus::AddToZandrit(const QStringList &urls, const QString &userData)
{
    if (!provider) {
        sendErrorReply(QDBusError::Failed, addToZandrit(urls, userData));
        return;
    }
    const QString error = addToZandrit(urls, userData);
    if (!error.isEmpty())
        sendErrorReply(refusedErrorName(), error);
}
