#pragma once

#include "platform/notifications.h"

#include <QStringList>
#include <functional>

// Records notifications instead of showing them (it installs itself), each as "<title>|<body>".
class RecordingNotifications final : public Notifications
{
public:
    RecordingNotifications()
        : m_scope(this)
    {
    }

    void post(const QString &title, const QString &body) override
    {
        posted.append(title + QLatin1Char('|') + body);
        if (onPost)
            onPost();
    }

    QStringList posted;
    // Runs inside each post, to look at the state of the moment.
    std::function<void()> onPost;

private:
    ScopedService<Notifications> m_scope;
};
