#pragma once

#include "core/statussettings.h"
#include "shared/widgetdata.h"

#include <QObject>

// The single owner of the status settings and of the last status.
class StatusMonitor : public QObject
{
    Q_OBJECT
public:
    static StatusMonitor &shared();

    // Starts the status refreshes (at application start).
    void start();

    // The current settings, as a copy.
    StatusSettings settings() const { return m_settings; }

    // The last published status; empty until a refresh publishes one.
    WidgetStatus status() const { return m_status; }

private:
    StatusMonitor() = default;

    StatusSettings m_settings;
    WidgetStatus m_status;
};
