#pragma once

// GLib and GIO for Qt code: their headers use "signals" as an identifier, which Qt defines as
// a macro.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <glib.h>
#pragma pop_macro("signals")
