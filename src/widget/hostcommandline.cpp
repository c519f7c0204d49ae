#include "widget/hostcommandline.h"

#include "common/programstart.h"

#include <QCoreApplication>

namespace HostCommandLine {
namespace {

QString usage()
{
    return QCoreApplication::translate("Zandrit", "Aufruf: zandrit-widget [--help|--version]");
}

} // namespace

QString helpText()
{
    return usage() + QLatin1Char('\n')
           + QCoreApplication::translate(
               "Zandrit",
               "Zeigt die platzierten Zandrit-Widgets auf dem Schreibtisch. Je Sitzung läuft "
               "eines; ein weiterer Start sagt das und endet.\n"
               "\n"
               "  --help     diese Hilfe zeigen\n"
               "  --version  die Version zeigen\n"
               "\n"
               "Rückgabewert: 0 gelaufen oder beantwortet, 2 Aufruf nicht verstanden, "
               "3 keine grafische Sitzung erreichbar.\n");
}

QString versionText()
{
    return ProgramStart::versionText(QStringLiteral("Zandrit-Widget"));
}

std::optional<int> answerAtOnce(const QStringList &arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            ProgramStart::print(stdout, helpText());
            return 0;
        }
        if (argument == QLatin1String("--version")) {
            ProgramStart::print(stdout, versionText());
            return 0;
        }
        const int length = argument.size() > 1 && argument.startsWith(QLatin1Char('-'))
                               ? ProgramStart::qtOptionLength(arguments, i)
                               : 0;
        if (length == 0) {
            const QString error =
                argument.startsWith(QLatin1Char('-'))
                    ? QCoreApplication::translate("Zandrit", "Unbekannte Option: %1").arg(argument)
                    : QCoreApplication::translate("Zandrit", "Unerwartetes Argument: %1")
                          .arg(argument);
            ProgramStart::print(stderr, error + QLatin1Char('\n') + usage() + QLatin1Char('\n'));
            return ProgramStart::notUnderstood;
        }
        i += length - 1;
    }
    return std::nullopt;
}

} // namespace HostCommandLine
