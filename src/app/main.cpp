// The `zandrit` program. It loads nothing but Qt Core: a start that only hands its URLs and files
// to the running instance ends here without a GUI; any other start loads the application module
// (zandrit-app.so, ZandritApp::run) and runs it in this process.

#include "app/commandline.h"
#include "common/logline.h"
#include "platform/defaults.h"
#include "platform/laterstart.h"

#include <QDir>
#include <cstdio>

int main(int argc, char *argv[])
{
    const CommandLine commandLine =
        CommandLine::parse(CommandLine::arguments(argc, argv), QDir::currentPath());
    if (const std::optional<int> status = commandLine.answerAtOnce())
        return *status;

    // Where the store keeps its file (Store::defaultFilePath()). The application looks again at
    // its own, so a start that looked elsewhere would only take longer.
    const QString storeFile =
        Defaults::applicationSupportPath() + QStringLiteral("/Zandrit/items.json");
    if (const std::optional<QString> error =
            LaterStart::handOver(storeFile, commandLine.request(), commandLine.urls))
        return commandLine.reportHandOver(*error);

    const LaterStart::Outcome outcome = LaterStart::runApplication(argc, argv);
    if (const int *status = std::get_if<int>(&outcome))
        return *status;
    std::fprintf(stderr, "zandrit: %s\n",
                 LogLine::oneLine(std::get<QString>(outcome)).toUtf8().constData());
    return CommandLine::handOverFailed;
}
