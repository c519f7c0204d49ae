#pragma once

#include <QString>
#include <QStringList>

class QSettings;

// Platform values that the rest of Zandrit treats as constants. All paths honour HOME and the
// XDG variables, so a test can isolate a whole run in a temporary folder.
namespace Defaults {

// The terminal a new entry uses: /usr/bin/x-terminal-emulator where it exists, else the first
// known terminal on PATH, else the x-terminal-emulator path (which then fails visibly at launch).
// Looked up once per process.
QString terminalAppPath();

// The folder for the application's data files ($XDG_DATA_HOME, ~/.local/share).
QString applicationSupportPath();

// The interpreter of the command scripts, used as "#!<interpreter> -il": /bin/zsh when it
// exists, else /bin/bash.
QString scriptInterpreter();

// The user's temporary folder ($TMPDIR, else /tmp).
QString temporaryPath();

// The user's runtime folder ($XDG_RUNTIME_DIR) when it is usable: set to an absolute path of a
// folder that this user owns and nobody else may write into. Empty otherwise.
QString runtimePath();

// The folder of the command scripts, private to this user even where the temporary folder is
// shared: "Zandrit" in the runtime folder when there is a usable one, else "Zandrit-<user id>"
// in the temporary folder. Not made here.
QString scriptFolderPath();

// The folder where removable media are mounted for the user: /run/media/<user> or
// /media/<user>, whichever exists first, else /mnt.
QString volumesPath();

// The command that opens the desktop's settings page `page` ("network"): the
// program's absolute path, then its arguments. The current desktop's own page comes first,
// then any other known one that is installed; empty when there is none.
QStringList systemSettingsCommand(const QString &page);

// The program that lists the processes listening on a port ("lsof"): /usr/bin/lsof.
QString lsofPath();

// The program that shows a process's command line and parent ("ps"): /bin/ps.
QString psPath();

// The application's settings file ($XDG_CONFIG_HOME/Zandrit/Zandrit.conf). The caller owns it.
QSettings *newSettings();

} // namespace Defaults
