#pragma once

#include "platform/service.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// One running Zandrit per store, whatever the session bus. The first start takes the store's
// lock (a file beside the store, released by the kernel when the process ends, so a crash leaves
// no stale lock) and takes the requests of later starts on a local socket of the user; a later
// start that finds the lock taken hands its request over that socket and ends, before it sets
// up anything graphical. Where a session bus exists the running instance also owns the
// application's name there, which the widget host and the file managers call; a later start
// whose socket does not reach the instance hands over on the bus instead.
class SingleInstance
{
public:
    // What a later start asks of the running instance: to open its URLs and files, or to add
    // files as the file manager's "Zu Zandrit hinzufügen" does.
    enum class Request { Open, AddToZandrit };

    enum class Lock {
        Taken,       // this process holds the store's lock until it ends
        Held,        // another process holds it: hand the request over with handOver()
        Unavailable, // no lock can be made (logged); the session bus alone decides
    };

    enum class Role {
        First,   // this process is the running instance and receives the URLs of later starts
        Running, // another process owns the application's name on the session bus
        Alone,   // no session bus: later starts reach this process only through the socket
    };

    // Receives the URLs of one later start, each as the text that start received, on the main
    // thread, after that start has been answered.
    using OpenHandler = std::function<void(const QStringList &urls)>;

    virtual ~SingleInstance() = default;

    // Before any GUI, with no Qt application object needed: tries to take the lock of the store
    // file at `storeFilePath`. When Taken, later starts can already connect (they wait until
    // claim() lets this process answer them).
    virtual Lock lockStore(const QString &storeFilePath) = 0;

    // After lockStore() said Held: hands the request with its URL texts (passed on unchanged)
    // to the lock's holder over its socket, or over the session bus when the socket does not
    // reach it, within bounded time-outs. An open request without URLs is a start without
    // arguments, which opens the editor window. Empty when it was taken, else the holder's
    // error text (an add request without files) or why it could not be delivered.
    virtual QString handOver(Request request, const QStringList &urls) = 0;

    // For a later start whose socket did not reach the running instance of the store file at
    // `storeFilePath`: hands the request over the session bus to that instance. Nothing when
    // the bus does not reach it; else empty when it was taken, or the instance's error text.
    virtual std::optional<QString> handOverOnBus(const QString &storeFilePath, Request request,
                                                 const QStringList &urls) = 0;

    // In the application: tries to own the name on the session bus and starts answering later
    // starts; `open` is kept unless the result is Running.
    virtual Role claim(OpenHandler open) = 0;

    // Where later starts reach this process without the bus (the socket's path), once claim()
    // has answered First or Alone; empty when they cannot.
    virtual QString handOverAddress() const = 0;

    // Hands `urls` (URL texts, passed on unchanged) to the owner of the name on the session
    // bus. Empty on success, else why it could not.
    virtual QString sendOpen(const QStringList &urls) = 0;

    static SingleInstance &shared() { return Service<SingleInstance>::shared(); }
    static std::unique_ptr<SingleInstance> createDefault();
};
