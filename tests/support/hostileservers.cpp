#include "support/hostileservers.h"

#include <QDeadlineTimer>

using namespace std::chrono_literals;

HostileServers::HostileServers(const QStringList &names, qint64 flood, const QStringList &tls)
    : m_tls(!tls.isEmpty())
{
    QStringList arguments;
    if (flood > 0)
        arguments << QStringLiteral("--flood") << QString::number(flood);
    if (m_tls)
        arguments << QStringLiteral("--tls") << tls;
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(ZANDRIT_TEST_TOOLS "/hostile-http"), arguments + names);
    if (!m_process.waitForStarted(10000))
        qFatal("hostile-http: cannot start python3");
    // The listeners are known once "ready" is printed.
    const QDeadlineTimer deadline(30s);
    QByteArray printed;
    while (!printed.contains("ready\n")) {
        if (deadline.hasExpired() || !m_process.waitForReadyRead(int(deadline.remainingTime())))
            qFatal("hostile-http did not start its listeners");
        printed += m_process.readAll();
    }
    const qsizetype ready = printed.indexOf("ready\n");
    for (const QByteArray &line : printed.first(ready).split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 2)
            m_ports.insert(QString::fromUtf8(words.at(0)), quint16(words.at(1).toUShort()));
    }
    m_pending = printed.sliced(ready + 6);
}

HostileServers::~HostileServers()
{
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QUrl HostileServers::url(const QString &name) const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2/")
                    .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(port(name)));
}

int HostileServers::requests(const QString &name)
{
    readReports();
    return m_requests.value(name);
}

int HostileServers::accepted(const QString &name)
{
    readReports();
    return m_accepted.value(name);
}

void HostileServers::readReports()
{
    // What the process has printed so far, also what the event loop has not read yet.
    while (m_process.waitForReadyRead(0)) {
    }
    m_pending += m_process.readAll();
    const qsizetype end = m_pending.lastIndexOf('\n');
    if (end < 0)
        return;
    for (const QByteArray &line : m_pending.first(end).split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() < 2)
            continue;
        if (words.at(0) == "request")
            ++m_requests[QString::fromUtf8(words.at(1))];
        else if (words.at(0) == "accept")
            ++m_accepted[QString::fromUtf8(words.at(1))];
    }
    m_pending.remove(0, end + 1);
}
