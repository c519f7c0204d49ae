#pragma once

#include "platform/alerts.h"

#include <QStringList>
#include <functional>

// Records alerts instead of showing them (it installs itself). Each alert is recorded as
// "<message>|<informative>".
class RecordingAlerts final : public Alerts
{
public:
    RecordingAlerts()
        : m_scope(this)
    {
    }

    void warning(const QString &message, const QString &informative) override
    {
        shown.append(message + QLatin1Char('|') + informative);
        if (onShow)
            onShow();
    }

    QStringList shown;
    // Runs while the "modal" alert is up, before it returns.
    std::function<void()> onShow;

private:
    ScopedService<Alerts> m_scope;
};
