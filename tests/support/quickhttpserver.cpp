#include "support/quickhttpserver.h"

#include <QTcpServer>
#include <QTcpSocket>

QuickHttpServer::QuickHttpServer()
{
    QMutexLocker lock(&m_mutex);
    start();
    while (m_port == 0)
        m_ready.wait(&m_mutex);
}

QuickHttpServer::~QuickHttpServer()
{
    quit();
    wait();
}

QUrl QuickHttpServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port));
}

void QuickHttpServer::run()
{
    QTcpServer server;
    server.setListenBacklogSize(4096);
    if (!server.listen(QHostAddress::LocalHost))
        qFatal("QuickHttpServer: cannot listen");
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    {
        QMutexLocker lock(&m_mutex);
        m_port = server.serverPort();
        m_ready.wakeAll();
    }
    exec();
}
