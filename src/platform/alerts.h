#pragma once

#include "platform/service.h"

#include <QString>
#include <memory>

// Modal alerts of the application.
class Alerts
{
public:
    virtual ~Alerts() = default;

    // Brings the application to the front and shows a warning with `message` and the
    // `informative` text below it and a single default button; returns when it is dismissed.
    virtual void warning(const QString &message, const QString &informative) = 0;

    static Alerts &shared() { return Service<Alerts>::shared(); }
    static std::unique_ptr<Alerts> createDefault();
};
