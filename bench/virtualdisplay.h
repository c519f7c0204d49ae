#pragma once

// For benchmarks that need an X display: runs the benchmark itself again under xvfb-run (a
// 1280 × 1024 screen) and dbus-run-session when no display is set.

#include <QtGlobal>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace VirtualDisplay {

// Replaces this process with `self` and its arguments under a virtual display and a session
// bus; returns only when that cannot be started (with 1).
inline int rerunUnder(char *self, int argc, char *argv[])
{
    std::vector<char *> arguments = {const_cast<char *>("xvfb-run"),
                                     const_cast<char *>("-a"),
                                     const_cast<char *>("-s"),
                                     const_cast<char *>("-screen 0 1280x1024x24 -nolisten tcp"),
                                     const_cast<char *>("dbus-run-session"),
                                     const_cast<char *>("--"),
                                     self};
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    execvp("xvfb-run", arguments.data());
    std::perror("xvfb-run");
    return 1;
}

// Whether this process has an X display to use.
inline bool available()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY");
}

} // namespace VirtualDisplay
