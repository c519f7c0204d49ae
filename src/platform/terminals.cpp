#include "platform/terminals.h"

#include "common/pathtext.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace Terminals {
namespace {

// `path` as one word for a terminal that splits its command line the way a shell does: as it is
// when nothing in it would be split or unquoted, else in single quotes.
QString quotedForResplitting(const QString &path)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_/.,:+@%=-]+$"));
    if (plain.match(path).hasMatch())
        return path;
    QString quoted = path;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

const QList<Terminal> &known()
{
    // xfce4-terminal, mate-terminal and terminator read the value of -e as a command line and
    // split it at blanks; their -x takes the rest of the arguments as they are. lxterminal and
    // tilix split the text after -e the way a shell would, so the path is quoted for them.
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
        {QStringLiteral("tilix"), {QStringLiteral("-e")}, true},
        {QStringLiteral("terminator"), {QStringLiteral("-x")}},
        {QStringLiteral("lxterminal"), {QStringLiteral("-e")}, true},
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
    return argumentsToRun(programName, QStringList{script});
}

QStringList argumentsToRun(const QString &programName, const QStringList &command)
{
    const auto terminal = find(QFileInfo(programName).fileName());
    if (!terminal)
        return QStringList{QStringLiteral("-e")} + command;
    QStringList args = terminal->runArgs;
    if (!terminal->resplitsCommand)
        return args + command;
    QStringList words;
    for (const QString &word : command)
        words << quotedForResplitting(word);
    args << words.join(QLatin1Char(' '));
    return args;
}

QString programName(const QString &path)
{
    const QFileInfo info(PathText::outside(path));
    if (info.isSymLink()) {
        const QString target = QFileInfo(info.canonicalFilePath()).fileName();
        if (!target.isEmpty() && find(target))
            return target;
    }
    return info.fileName();
}

} // namespace Terminals
