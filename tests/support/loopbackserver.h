#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QUrl>
#include <chrono>

// A TCP server on a loopback address, on the thread that makes it (its answers need that
// thread's event loop). It reads each connection's request and, after `delay`, writes `answer`
// and closes; an empty answer means it never answers and keeps the connection open.
class LoopbackServer : public QObject
{
    Q_OBJECT
public:
    explicit LoopbackServer(QByteArray answer, std::chrono::milliseconds delay = {},
                            const QHostAddress &address = QHostAddress::LocalHost);

    // A complete HTTP/1.1 answer without body: "HTTP/1.1 <code> <reason>".
    static QByteArray http(int code, const QByteArray &reason);

    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>/" (or the IPv6 address in brackets).
    QUrl url(const QString &scheme = QStringLiteral("http")) const;

    // The first line of every request received, oldest first.
    QList<QByteArray> requestLines;

private:
    void serve();

    QTcpServer m_server;
    QByteArray m_answer;
    std::chrono::milliseconds m_delay;
};

// A local TCP port on which nothing listens (bound for a moment, then released).
quint16 unusedLoopbackPort();
