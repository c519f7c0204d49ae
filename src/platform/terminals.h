#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Terminal emulators and how each is told to run one program: the arguments that go before
// the program's path. The program is always passed as one argument of its own.
namespace Terminals {

struct Terminal
{
    QString program;      // executable name, for example "konsole"
    QStringList runArgs;  // arguments before the program to run, for example {"-e"}
};

// Every terminal Zandrit knows, in the order in which a default is looked for.
const QList<Terminal> &known();

// The terminal whose executable is named `programName` (no folder); nothing when unknown.
std::optional<Terminal> find(const QString &programName);

// The argument list that makes `terminal` run `script`. An unknown terminal gets "-e", which
// the Debian x-terminal-emulator convention asks every terminal to accept.
QStringList argumentsToRun(const QString &programName, const QString &script);

} // namespace Terminals
