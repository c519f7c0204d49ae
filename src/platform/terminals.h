#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Terminal emulators and how each is told to run one program: the arguments that go before
// the program's path. The program's path is always handed over as one argument of its own and
// never passes through a shell.
namespace Terminals {

struct Terminal
{
    Terminal(QString program, QStringList runArgs, bool resplitsCommand = false,
             QString titleOption = QString(), bool titleJoined = false)
        : program(std::move(program))
        , runArgs(std::move(runArgs))
        , resplitsCommand(resplitsCommand)
        , titleOption(std::move(titleOption))
        , titleJoined(titleJoined)
    {
    }

    QString program;     // executable name, for example "konsole"
    QStringList runArgs; // arguments before the program to run, for example {"-e"}
    // The terminal joins what follows its option into one command line and splits that again
    // at blanks and quotes, so a path with such characters has to arrive quoted.
    bool resplitsCommand = false;
    // The option that sets the window's title, for example "-T"; empty when there is none.
    QString titleOption;
    // The title goes into the same argument as "<option>=<title>" (a long option, which no
    // parser can mistake for another option whatever the title holds); else it follows as an
    // argument of its own.
    bool titleJoined = false;
};

// Every terminal Zandrit knows, in the order in which a default is looked for.
const QList<Terminal> &known();

// The terminal whose executable is named `programName` (no folder); nothing when unknown.
std::optional<Terminal> find(const QString &programName);

// The argument list that makes the terminal named `programName` (a file name; a folder in front
// is ignored) run the program at `script`, in a window titled `title` where the terminal has an
// option for that and `title` is not empty. An unknown terminal gets "-e", which the Debian
// x-terminal-emulator convention asks every terminal to accept.
QStringList argumentsToRun(const QString &programName, const QString &script,
                           const QString &title = QString());

// The same for a program with arguments, `command` (the program first). Each word arrives as
// one argument of its own, or quoted into one command line for a terminal that splits it again.
QStringList argumentsToRun(const QString &programName, const QStringList &command,
                           const QString &title = QString());

// The name under which the terminal executable at `path` is looked up in the table: the name of
// the file that a symbolic link leads to when that one is known (x-terminal-emulator pointing at
// gnome-terminal), else the file name of `path` itself.
QString programName(const QString &path);

} // namespace Terminals
