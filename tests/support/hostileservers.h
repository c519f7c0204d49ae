#pragma once

#include <QHash>
#include <QProcess>
#include <QStringList>
#include <QUrl>

// Web servers on loopback that answer badly (tools/hostile-http), in a python3 process of their
// own, so that they flood or hang without taking the test's thread. Started at construction,
// ended with the object.
class HostileServers
{
public:
    // One listener per name (see tools/hostile-http for the behaviours). `flood`: the bytes a
    // flooding listener writes per connection. `tls`: certificate and key files; empty: plain.
    explicit HostileServers(const QStringList &names, qint64 flood = 0,
                            const QStringList &tls = {});
    ~HostileServers();
    HostileServers(const HostileServers &) = delete;
    HostileServers &operator=(const HostileServers &) = delete;

    quint16 port(const QString &name) const { return m_ports.value(name); }
    // "http://127.0.0.1:<port>/" of the listener (https with TLS).
    QUrl url(const QString &name) const;

    // The requests the listener `name` has reported so far (reads what the process printed).
    int requests(const QString &name);
    // The connections the listener `name` has accepted so far.
    int accepted(const QString &name);

private:
    void readReports();

    QProcess m_process;
    QHash<QString, quint16> m_ports;
    QHash<QString, int> m_requests;
    QHash<QString, int> m_accepted;
    QByteArray m_pending;
    bool m_tls = false;
};
