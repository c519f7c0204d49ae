#pragma once

#include "platform/service.h"

#include <QDateTime>
#include <QStringList>
#include <memory>
#include <optional>

// The system's backup service: when the newest backup was made, and the program that reports
// a running backup. Any thread.
class Backups
{
public:
    virtual ~Backups() = default;

    // The time of the newest backup the system knows of; nothing when it knows none.
    virtual std::optional<QDateTime> lastBackupDate() const = 0;

    // The program that prints the backup state ("Running = 1;", "Percent = "0.25";"), then its
    // arguments; empty when the system has none, which counts as a program that cannot start.
    virtual QStringList progressCommand() const = 0;

    static Backups &shared() { return Service<Backups>::shared(); }
    static std::unique_ptr<Backups> createDefault();
};
