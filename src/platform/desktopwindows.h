#pragma once

#include "platform/service.h"

#include <memory>

class QWindow;

// How the desktop lists the program's own windows. Main thread.
class DesktopWindows
{
public:
    virtual ~DesktopWindows() = default;

    // Keeps `window` out of the taskbar and the pager (the workspace switcher's previews). Works
    // before the window is first shown as well as on a shown window; where the desktop keeps no
    // such lists, nothing happens.
    virtual void skipTaskbar(QWindow &window) = 0;

    static DesktopWindows &shared() { return Service<DesktopWindows>::shared(); }
    static std::unique_ptr<DesktopWindows> createDefault();
};
