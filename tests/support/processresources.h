#pragma once

#include <QtGlobal>

// What this process holds right now, read from /proc: its threads, its resident memory, and its
// TCP connections to a port.
namespace ProcessResources {

// The threads of this process.
int threads();

// The resident memory of this process, in bytes ("VmRSS").
qint64 residentBytes();

// The most resident memory this process has had since the last resetPeak() ("VmHWM").
qint64 peakResidentBytes();

// Starts the peak of resident memory anew from the current amount; false when the kernel does
// not allow it.
bool resetPeak();

// The TCP sockets of this process whose remote end is `port` on a loopback address (connections
// this process opened to a server on that port), in any state.
int connectionsTo(quint16 port);

} // namespace ProcessResources
