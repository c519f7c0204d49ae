#pragma once

#include "platform/systemlog.h"

#include <QStringList>

// Records the log lines written while it is installed (it installs itself).
class CapturingLog final : public SystemLog
{
public:
    CapturingLog()
        : m_scope(this)
    {
    }
    // The lines as the log got them (one line each, control characters escaped).
    QStringList lines;

protected:
    void writeLine(const QString &line) override { lines.append(line); }

private:
    ScopedService<SystemLog> m_scope;
};
