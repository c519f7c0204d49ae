#pragma once

#include "platform/service.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

// The desktop's backup tool: when it last made a backup, whether it makes one now, and the
// entry that opens it. Where no such tool is installed there is no date, nothing runs and there
// is nothing to open. Any thread.
class Backups
{
public:
    virtual ~Backups() = default;

    // The time the newest backup was completed; nothing when none is known.
    virtual std::optional<QDateTime> lastBackupDate() const = 0;

    // Whether the tool makes a backup now. Its progress is not known.
    virtual bool isRunning() const = 0;

    // The tool's desktop entry (a file path), to be opened as an application; empty when the
    // tool is not installed.
    virtual QString applicationEntry() const = 0;

    static Backups &shared() { return Service<Backups>::shared(); }
    static std::unique_ptr<Backups> createDefault();
};
