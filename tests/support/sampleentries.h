#pragma once

// Entries for the tests of the feed writer.

#include "core/launchitem.h"

namespace SampleEntries {

// A new entry of `kind` named `name`, with no path of any kind (no terminal application either),
// so a test sets exactly the paths it means.
inline LaunchItem make(LaunchKind kind, const QString &name)
{
    LaunchItem item;
    item.kind = kind;
    item.name = name;
    item.terminalAppPath.clear();
    return item;
}

} // namespace SampleEntries
