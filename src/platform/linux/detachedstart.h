#pragma once

#include <QString>
#include <QStringList>

// Starts programs that run on their own, as the desktop's launchers do: in a session of their
// own, with default signal handling and no blocked signals, never waited for. The child shares
// this process's memory until it has replaced itself with the program (a vfork-style spawn), so
// a start costs the same however large Zandrit is; a fork would copy the whole memory map first
// (twice for the usual double fork). The program is this process's child and is collected as
// soon as it ends, so it never lingers as a zombie.
namespace DetachedStart {

// Starts the executable file `program` (used as given, never looked up on PATH) with
// `arguments` in the folder `folder`, with `environment` ("NAME=value" texts; empty: this
// process's own). Empty once it runs, else the system's reason (the program or the folder
// could not be used, the program's format is unknown, ...).
QString start(const QString &program, const QStringList &arguments, const QString &folder,
              const QStringList &environment = {});

} // namespace DetachedStart
