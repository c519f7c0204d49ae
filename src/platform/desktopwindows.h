#pragma once

#include "platform/service.h"

#include <memory>

class QWindow;

// How the desktop lists, draws and focuses the program's own windows. Main thread.
class DesktopWindows
{
public:
    virtual ~DesktopWindows() = default;

    // Keeps `window` out of the taskbar and the pager (the workspace switcher's previews). Works
    // before the window is first shown as well as on a shown window; where the desktop keeps no
    // such lists, nothing happens.
    virtual void skipTaskbar(QWindow &window) = 0;

    // Whether a compositor draws the screen, so that the transparent parts of a window show
    // what lies beneath it. Without one they show black: a window then keeps its shape with a
    // mask instead. False where this cannot be told.
    virtual bool composited() = 0;

    // Gives the shown `window` the keyboard focus because the user asked for it, also while
    // another program is active: the window manager is asked the way a task bar asks, which
    // its focus-stealing prevention lets pass. Without a window manager the focus is set
    // directly.
    virtual void activate(QWindow &window) = 0;

    static DesktopWindows &shared() { return Service<DesktopWindows>::shared(); }
    static std::unique_ptr<DesktopWindows> createDefault();
};
