#pragma once

#include "platform/service.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

// The file manager's "Zu Zandrit hinzufügen": the running instance answers requests that carry
// file URLs; the file manager's action (installed with the application) sends them.
class ServicesMenu
{
public:
    // Takes the URLs of one request and its user-data text; returns the error text for the
    // sender, or an empty text when the request was taken.
    using Provider = std::function<QString(const QList<QUrl> &urls, const QString &userData)>;

    virtual ~ServicesMenu() = default;

    // Makes `provider` answer the requests that reach this process. Main thread.
    virtual void setProvider(Provider provider) = 0;

    // Asks the desktop to read the application's entries and actions anew; returns at once.
    virtual void refresh() = 0;

    // From another process: sends `urls` to the running instance's provider. Empty when the
    // request was taken, else the provider's error text or why it could not be delivered.
    virtual QString request(const QList<QUrl> &urls) = 0;

    static ServicesMenu &shared() { return Service<ServicesMenu>::shared(); }
    static std::unique_ptr<ServicesMenu> createDefault();
};
