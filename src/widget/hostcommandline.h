#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The arguments of the `zandrit-widget` program:
//   zandrit-widget                show the placed widgets on the desktop
//   zandrit-widget --help | --version   answer on standard output and end
// The options of Qt's graphical start ("-platform …", "-display …" and the like) are left to
// the application object; any other argument is not understood.
namespace HostCommandLine {

// The program's exit statuses besides 0 (ran or answered): ProgramStart::notUnderstood and
// ProgramStart::noDisplay.

// The answers to --help and --version, each ending in a line feed.
QString helpText();
QString versionText();

// For --help, --version and arguments that are not understood: prints the answer (on standard
// output, or the error on standard error) and gives the exit status; nothing for a start that
// shows the widgets. Needs no application object.
std::optional<int> answerAtOnce(const QStringList &arguments);

} // namespace HostCommandLine
