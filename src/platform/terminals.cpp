#include "platform/terminals.h"

#include <QFileInfo>

namespace Terminals {

const QList<Terminal> &known()
{
    // xfce4-terminal and mate-terminal read the value of -e as a command line and split it at
    // blanks; their -x takes the rest of the arguments as they are.
    static const QList<Terminal> table = {
        {QStringLiteral("x-terminal-emulator"), {QStringLiteral("-e")}},
        {QStringLiteral("gnome-terminal"), {QStringLiteral("--")}},
        {QStringLiteral("kgx"), {QStringLiteral("--")}},
        {QStringLiteral("ptyxis"), {QStringLiteral("--")}},
        {QStringLiteral("konsole"), {QStringLiteral("-e")}},
        {QStringLiteral("xfce4-terminal"), {QStringLiteral("-x")}},
        {QStringLiteral("mate-terminal"), {QStringLiteral("-x")}},
        {QStringLiteral("alacritty"), {QStringLiteral("-e")}},
        {QStringLiteral("kitty"), {}},
        {QStringLiteral("foot"), {}},
        {QStringLiteral("wezterm"), {QStringLiteral("start"), QStringLiteral("--")}},
        {QStringLiteral("tilix"), {QStringLiteral("-e")}},
        {QStringLiteral("terminator"), {QStringLiteral("-x")}},
        {QStringLiteral("lxterminal"), {QStringLiteral("-e")}},
        {QStringLiteral("qterminal"), {QStringLiteral("-e")}},
        {QStringLiteral("urxvt"), {QStringLiteral("-e")}},
        {QStringLiteral("st"), {QStringLiteral("-e")}},
        {QStringLiteral("xterm"), {QStringLiteral("-e")}},
    };
    return table;
}

std::optional<Terminal> find(const QString &programName)
{
    for (const Terminal &terminal : known()) {
        if (terminal.program == programName)
            return terminal;
    }
    return std::nullopt;
}

QStringList argumentsToRun(const QString &programName, const QString &script)
{
    const auto terminal = find(QFileInfo(programName).fileName());
    QStringList args = terminal ? terminal->runArgs : QStringList{QStringLiteral("-e")};
    args << script;
    return args;
}

} // namespace Terminals
