#include "support/loopbackserver.h"

#include <QTcpSocket>
#include <QTimer>

LoopbackServer::LoopbackServer(QByteArray answer, std::chrono::milliseconds delay,
                               const QHostAddress &address)
    : m_answer(std::move(answer))
    , m_delay(delay)
{
    if (!m_server.listen(address))
        qFatal("LoopbackServer: cannot listen on %s", qPrintable(address.toString()));
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackServer::serve);
}

QByteArray LoopbackServer::http(int code, const QByteArray &reason)
{
    return "HTTP/1.1 " + QByteArray::number(code) + ' ' + reason
           + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

QUrl LoopbackServer::url(const QString &scheme) const
{
    QUrl url;
    url.setScheme(scheme);
    url.setHost(m_server.serverAddress().toString());
    url.setPort(port());
    url.setPath(QStringLiteral("/"));
    return url;
}

void LoopbackServer::serve()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            const QByteArray request = socket->readAll();
            if (socket->property("seen").toBool())
                return;
            socket->setProperty("seen", true);
            requestLines.append(request.left(request.indexOf("\r\n")));
            if (m_answer.isEmpty())
                return;
            QTimer::singleShot(m_delay, socket, [this, socket] {
                socket->write(m_answer);
                socket->disconnectFromHost();
            });
        });
    }
}

quint16 unusedLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}
