#pragma once

#include "core/launchitem.h"

// Starts entries by their kind. Every way of launching ends here.
namespace Launcher {

// Launches `item` on the main thread; a failure is shown in one warning alert.
void run(const LaunchItem &item);

} // namespace Launcher
