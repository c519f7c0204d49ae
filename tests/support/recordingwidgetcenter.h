#pragma once

#include "platform/widgetcenter.h"

#include <QStringList>
#include <functional>

// Records the widget kinds whose timelines were to be reloaded, instead of asking a widget host
// (it installs itself).
class RecordingWidgetCenter final : public WidgetCenter
{
public:
    RecordingWidgetCenter()
        : m_scope(this)
    {
    }

    void reloadTimelines(const QString &kind) override
    {
        kinds.append(kind);
        if (onReload)
            onReload();
    }

    QStringList kinds;
    // Runs inside each request, to look at the state of the moment.
    std::function<void()> onReload;

private:
    ScopedService<WidgetCenter> m_scope;
};
