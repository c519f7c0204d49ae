#pragma once

#include "platform/singleinstance.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

// The first step of the `zandrit` program, which loads nothing but Qt Core: a start that finds
// its store's running instance hands its request over and ends, before anything graphical is
// even loaded; any other start loads the application module into its process and runs it, and
// the application checks the store again and sets up the GUI (SingleInstance).
namespace LaterStart {

// Hands the request with its URL texts (passed on unchanged) to the process that runs the store
// file at `storeFilePath`: over its socket, and where that does not reach it, over the session
// bus (for which the application module is loaded). Nothing when none runs (or the store cannot
// be locked at all): this start is to become the application. Else the hand-over's result:
// empty when it was taken, else why not.
std::optional<QString> handOver(const QString &storeFilePath, SingleInstance::Request request,
                                const QStringList &urls);

// The application's exit status once it has run, or why it could not be loaded.
using Outcome = std::variant<int, QString>;

// Loads the application module into this process and runs it with these arguments:
// "zandrit-app.so" beside this program (a build folder), else in the installed module folder.
Outcome runApplication(int argc, char *argv[]);

} // namespace LaterStart
