#include "platform/linux/applicationbus.h"

#include "buildsettings.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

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
