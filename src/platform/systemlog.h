#pragma once

#include "common/logline.h"
#include "platform/service.h"

#include <QString>
#include <memory>

// The system log: one line per event. Every line is passed through as plain text; nothing in
// it is ever read as a format directive.
class SystemLog
{
public:
    virtual ~SystemLog() = default;

    // Writes one line (the caller includes the "Zandrit: " prefix where one is due). Whatever
    // the text holds, it stays one line: it goes out as LogLine::oneLine() gives it.
    void write(const QString &line) { writeLine(LogLine::oneLine(line)); }

    static SystemLog &shared() { return Service<SystemLog>::shared(); }
    static std::unique_ptr<SystemLog> createDefault();

protected:
    // Writes `line`, which holds no control character.
    virtual void writeLine(const QString &line) = 0;
};
