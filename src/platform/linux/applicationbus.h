#pragma once

#include "platform/servicesmenu.h"
#include "platform/singleinstance.h"

#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <optional>

// The object the running instance exports on the session bus. Its name, path and interface
// derive from the application id ("de.zandrit.Zandrit" at "/de/zandrit/Zandrit"):
//   Open(as urls)                         hands URLs and files over as if opened with Zandrit,
//                                         each text passed on as it came; answered at once,
//                                         handled right after. Without any URL it is a start
//                                         without arguments: the editor window opens.
//   AddToZandrit(as urls, s userData)     the file manager's request; answered with an empty
//                                         reply, or with an error reply named
//                                         "<application id>.Error.Refused" whose message is
//                                         the provider's error text.
// URLs travel as their encoded text. The hand-over socket (handover.h) reaches the same two
// operations without the bus.
class ApplicationBus : public QObject, protected QDBusContext
{
    Q_OBJECT
public:
    static ApplicationBus &instance();

    static QString serviceName();
    static QString objectPath();
    static QString interfaceName();
    static QString refusedErrorName();

    static QStringList texts(const QList<QUrl> &urls);
    static QList<QUrl> urls(const QStringList &texts);

    // From a later start whose hand-over socket did not reach the running instance: sends the
    // request (URL texts passed on unchanged) to the owner of the application's name on the
    // session bus, provided that owner is the process `holderPid`, the holder of the store's
    // lock, so that it reaches the instance of the same store. Nothing when the bus does not
    // reach that process; else empty when it was taken, or the instance's error text.
    static std::optional<QString> handOver(qint64 holderPid, SingleInstance::Request request,
                                           const QStringList &urls);

    SingleInstance::OpenHandler openHandler;
    ServicesMenu::Provider provider;

    // Hands the URL texts to the open handler once the caller has been answered (nothing
    // without one).
    void open(const QStringList &urls);
    // The provider's answer to one request: empty when taken, else its error text.
    QString addToZandrit(const QStringList &urls, const QString &userData);

public Q_SLOTS:
    void Open(const QStringList &urls);
    void AddToZandrit(const QStringList &urls, const QString &userData);

private:
    ApplicationBus() = default;
};
