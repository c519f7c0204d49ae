#pragma once

#include "platform/service.h"

#include <QString>
#include <memory>

// Whether Zandrit starts when the user logs in. Each call reads or changes the system's state
// at once (synchronously). Main thread.
class LoginItem
{
public:
    virtual ~LoginItem() = default;

    // Whether Zandrit is registered to start at login now.
    virtual bool isEnabled() const = 0;

    // Registers Zandrit to start at login. Returns an empty text on success, else a readable
    // description of the failure.
    virtual QString registerItem() = 0;

    // Stops Zandrit from starting at login (nothing to do counts as success). Returns an empty
    // text on success, else a readable description of the failure.
    virtual QString unregisterItem() = 0;

    static LoginItem &shared() { return Service<LoginItem>::shared(); }
    // The login item for the running program.
    static std::unique_ptr<LoginItem> createDefault();
    // The login item that starts the program at `programPath`.
    static std::unique_ptr<LoginItem> createForProgram(const QString &programPath);
    // The widget host's own login item, beside Zandrit's: it starts the host program at
    // `programPath`.
    static std::unique_ptr<LoginItem> createForWidgetHost(const QString &programPath);
};
