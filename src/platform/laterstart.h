#pragma once

#include "platform/singleinstance.h"

#include <QString>
#include <QStringList>
#include <optional>

// The first step of the `zandrit` program, which loads nothing but Qt Core: a start that finds
// its store's running instance hands its request over and ends, before anything graphical is
// even loaded; any other start replaces itself with the application program, which checks the
// store again and sets up the GUI (SingleInstance).
namespace LaterStart {

// Hands the request with its URL texts (passed on unchanged) to the process that runs the store
// file at `storeFilePath`. Nothing when
// none runs (or the store cannot be locked at all): this start is to become the application.
// Else the hand-over's result: empty when it was taken, else why not.
std::optional<QString> handOver(const QString &storeFilePath, SingleInstance::Request request,
                                const QStringList &urls);

// Replaces this process with the application program, with the same arguments and environment:
// "zandrit-app" beside this program (a build folder), else in ../libexec/zandrit (installed).
// Returns only when it could not, with why.
QString becomeApplication(char *argv[]);

} // namespace LaterStart
