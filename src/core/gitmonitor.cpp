#include "core/gitmonitor.h"

GitMonitor &GitMonitor::shared()
{
    static GitMonitor *instance = new GitMonitor;
    return *instance;
}

void GitMonitor::start() {}

void GitMonitor::refresh(const QList<LaunchItem> &) {}

QString LaunchItem::gitSummary() const
{
    return {};
}

std::optional<GitStatus> LaunchItem::gitStatus() const
{
    return std::nullopt;
}
