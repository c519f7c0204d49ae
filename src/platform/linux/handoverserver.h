#pragma once

#include "platform/singleinstance.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// The running instance's end of the hand-over socket (see handover.h), on the main thread. Only
// connections of the same user are read; each must deliver its whole request within a few
// seconds and within the size bound, and a limited number may be open at once.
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

private:
    class Connection;

    void accept();
    void finish(Connection *connection);

    int m_fd;
    QString m_path;
    Handler m_handler;
    int m_requestTimeoutMs = 5000;
    std::vector<std::unique_ptr<Connection>> m_connections;
};
