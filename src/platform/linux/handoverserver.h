#pragma once

#include "platform/singleinstance.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// The running instance's end of the hand-over socket (see handover.h), on the main thread. Only
// connections of the same user are read; each must deliver its whole request within a few
// seconds and within the size bound. All open connections are read side by side and each is
// answered, and its connection closed, as soon as its request has been taken, so a slow or
// stalled sender holds up nobody else. When many are open at once, further later starts wait in
// the socket's queue until one is done; no process may hold more than a few at once, so that a
// single process cannot take every place.
class QSocketNotifier;

class HandOverServer : public QObject
{
    Q_OBJECT
public:
    // Takes one request; returns its error text for the sender, or empty when it was taken.
    using Handler =
        std::function<QString(SingleInstance::Request request, const QStringList &urls)>;

    // Serves the listening socket `fd` (and owns it) at `path`.
    HandOverServer(int fd, const QString &path, Handler handler, QObject *parent = nullptr);
    // Stops listening and removes the socket file.
    ~HandOverServer() override;

    // Time a connection has to deliver its request (a test may shorten it).
    void setRequestTimeout(int ms) { m_requestTimeoutMs = ms; }

    // At most this many connections are open at once; more wait in the socket's queue.
    static constexpr size_t maxConnections = 256;
    // At most this many of them belong to one process; its further ones are closed unread.
    static constexpr size_t maxConnectionsPerProcess = 32;

private:
    class Connection;

    void accept();
    void finish(Connection *connection);
    void resumeAccepting();

    int m_fd;
    QString m_path;
    Handler m_handler;
    int m_requestTimeoutMs = 5000;
    QSocketNotifier *m_notifier = nullptr;
    std::vector<std::unique_ptr<Connection>> m_connections;
};
