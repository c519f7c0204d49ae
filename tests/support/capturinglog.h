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
    void write(const QString &line) override { lines.append(line); }

    QStringList lines;

private:
    ScopedService<SystemLog> m_scope;
};
