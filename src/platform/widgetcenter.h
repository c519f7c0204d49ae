#pragma once

#include "platform/service.h"

#include <QString>
#include <memory>

// The widget host's timelines. Main thread.
class WidgetCenter
{
public:
    virtual ~WidgetCenter() = default;

    // Asks a running widget host to rebuild every timeline of the widget kind `kind` now, and
    // returns at once without waiting for an answer. When no host runs, nothing happens and
    // nothing is logged.
    virtual void reloadTimelines(const QString &kind) = 0;

    static WidgetCenter &shared() { return Service<WidgetCenter>::shared(); }
    static std::unique_ptr<WidgetCenter> createDefault();
};
