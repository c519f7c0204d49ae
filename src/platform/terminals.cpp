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
    // The title options: the one that the x-terminal-emulator convention asks for ("-T"), the
    // X toolkit's for xterm and urxvt, st's own, and the long "--title" of the others, which
    // each reads as "--title=<title>". Konsole, Ptyxis, WezTerm and QTerminal have none.
    const QString dashT = QStringLiteral("-T");
    const QString title = QStringLiteral("--title");
    static const QList<Terminal> table = {
        {QStringLiteral("x-terminal-emulator"), {QStringLiteral("-e")}, false, dashT},
        {QStringLiteral("gnome-terminal"), {QStringLiteral("--")}, false, title, true},
        {QStringLiteral("kgx"), {QStringLiteral("--")}, false, title, true},
        {QStringLiteral("ptyxis"), {QStringLiteral("--")}},
        {QStringLiteral("konsole"), {QStringLiteral("-e")}},
        {QStringLiteral("xfce4-terminal"), {QStringLiteral("-x")}, false, title, true},
        {QStringLiteral("mate-terminal"), {QStringLiteral("-x")}, false, title, true},
        {QStringLiteral("alacritty"), {QStringLiteral("-e")}, false, title, true},
        {QStringLiteral("kitty"), {}, false, title, true},
        {QStringLiteral("foot"), {}, false, title, true},
        {QStringLiteral("wezterm"), {QStringLiteral("start"), QStringLiteral("--")}},
        {QStringLiteral("tilix"), {QStringLiteral("-e")}, true, title, true},
        {QStringLiteral("terminator"), {QStringLiteral("-x")}, false, title, true},
        {QStringLiteral("lxterminal"), {QStringLiteral("-e")}, true, title, true},
        {QStringLiteral("qterminal"), {QStringLiteral("-e")}},
        {QStringLiteral("urxvt"), {QStringLiteral("-e")}, false, dashT},
        {QStringLiteral("st"), {QStringLiteral("-e")}, false, QStringLiteral("-t")},
        {QStringLiteral("xterm"), {QStringLiteral("-e")}, false, dashT},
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

QStringList argumentsToRun(const QString &programName, const QString &script, const QString &title)
{
    return argumentsToRun(programName, QStringList{script}, title);
}

QStringList argumentsToRun(const QString &programName, const QStringList &command,
                           const QString &title)
{
    const auto terminal = find(QFileInfo(programName).fileName());
    if (!terminal)
        return QStringList{QStringLiteral("-e")} + command;
    QStringList args;
    if (!title.isEmpty() && !terminal->titleOption.isEmpty()) {
        if (terminal->titleJoined)
            args << terminal->titleOption + QLatin1Char('=') + title;
        else
            args << terminal->titleOption << title;
    }
    args += terminal->runArgs;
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
