#pragma once

#include "core/launchitem.h"

// Reading git state of an entry's folder.
namespace GitInfo {

// The folder git works on for an entry: the working folder of a terminal entry, the path of a
// file entry; empty for an application entry.
QString folder(const LaunchItem &item);

} // namespace GitInfo
