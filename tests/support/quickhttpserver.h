#pragma once

#include <QMutex>
#include <QThread>
#include <QUrl>
#include <QWaitCondition>

// A web server on 127.0.0.1 on a thread of its own: it answers every request at once with
// "204 No Content" and closes. It takes thousands of connections a second, whatever the test's
// own thread is doing.
class QuickHttpServer : public QThread
{
public:
    QuickHttpServer();
    ~QuickHttpServer() override;

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>/".
    QUrl url() const;

protected:
    void run() override;

private:
    QMutex m_mutex;
    QWaitCondition m_ready;
    quint16 m_port = 0;
};
