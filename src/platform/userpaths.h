#pragma once

#include <QString>

// The user's home folder and the shell's tilde expansion. Every place that takes a folder as the
// user typed it (a terminal entry's working folder, the folder of every git operation) expands
// it here, so they all agree on what "~" means.
namespace UserPaths {

// The home folder of the user running Zandrit: $HOME, else the user's entry in the user
// database. Safe on any thread.
QString home();

// `path` with a leading "~" alone or before a "/" replaced by home(), and a leading "~name"
// alone or before a "/" replaced by the home folder of the user "name" (from the user
// database). Any other text, and "~name" of a user that does not exist, comes back unchanged.
// Nothing else of the path is touched. Safe on any thread.
QString expandTilde(const QString &path);

} // namespace UserPaths
