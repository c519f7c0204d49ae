#pragma once

#include "platform/service.h"

#include <QString>
#include <memory>

// The system log: one line per event. Every line is passed through as plain text; nothing in
// it is ever read as a format directive.
class SystemLog
{
public:
    virtual ~SystemLog() = default;

    // Writes one line (the caller includes the "Zandrit: " prefix where one is due).
    virtual void write(const QString &line) = 0;

    static SystemLog &shared() { return Service<SystemLog>::shared(); }
    static std::unique_ptr<SystemLog> createDefault();
};
