#pragma once

#include "platform/service.h"

#include <QString>
#include <memory>

// Immediate user notifications.
class Notifications
{
public:
    virtual ~Notifications() = default;

    // Shows `body` under `title` at once when the desktop allows notifications, and returns at
    // once. When they are not allowed (no notification service) the notification is dropped
    // silently.
    virtual void post(const QString &title, const QString &body) = 0;

    static Notifications &shared() { return Service<Notifications>::shared(); }
    static std::unique_ptr<Notifications> createDefault();
};
