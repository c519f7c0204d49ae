#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantMap>

// A notification server on the session bus (org.freedesktop.Notifications) that records every
// Notify call instead of showing it. Needs the desktop lane's session bus.
class FakeNotificationServer : public QObject
{
    Q_OBJECT
public:
    struct Call
    {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };

    FakeNotificationServer();
    ~FakeNotificationServer() override;

    // Whether the server owns its name on the bus.
    bool isRegistered() const { return m_registered; }

    QList<Call> calls;

    // The bodies of the calls, in order.
    QStringList bodies() const;

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int expireTimeout);

private:
    bool m_registered = false;
};
