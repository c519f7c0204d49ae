#pragma once

#include "platform/service.h"

#include <QString>
#include <functional>
#include <memory>

// The widget host's presence in the desktop session: it owns the host's name and object on the
// session bus (shared/widgethostbus.h), so that the application's reload requests reach it and
// only one host runs per session. Main thread.
class WidgetHostService
{
public:
    enum class Registration {
        Registered, // this process is the session's widget host
        NoBus,      // no session bus: nothing reaches the host, and nothing is kept
        NameTaken,  // another host owns the name: nothing is kept
    };

    // Receives the widget kind of each reload request; the request is answered after it
    // returns.
    using ReloadHandler = std::function<void(const QString &kind)>;

    virtual ~WidgetHostService() = default;

    // Exports the host's object and then takes the host's name; `reload` is kept only when the
    // result is Registered, and called for every request until `release`. Claiming again while
    // registered only replaces the handler.
    virtual Registration claim(ReloadHandler reload) = 0;

    // Gives the name and the object back and drops the handler; nothing when not registered.
    virtual void release() = 0;

    static WidgetHostService &shared() { return Service<WidgetHostService>::shared(); }
    static std::unique_ptr<WidgetHostService> createDefault();
};
