#pragma once

#include <QString>

// Where the modules that Zandrit's programs load into their process are.
namespace ModuleFile {

// The module named `fileName`: beside the running program (a build folder), else in the
// installed module folder.
QString path(const QString &fileName);

} // namespace ModuleFile
