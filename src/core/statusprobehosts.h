#pragma once

#include "core/statusmonitor.h"

#include <QList>
#include <QUrl>

// The host tests of one status probe: one HTTP HEAD request per web host, on plain TCP or TLS
// sockets of the calling thread.
namespace StatusProbeHosts {

// Redirects followed for one host before it counts as not reachable.
constexpr int maxRedirects = 16;
// Connections one round keeps open at a time; the other hosts wait for a free one.
constexpr int maxConnections = 128;

// Whether each host answers, in the order of `urls`. A host answers when the first byte of its
// answer arrives (a status line of any code, or anything that is no HTTP); the connection is
// closed then and nothing more is read. A redirect is followed when its status line and
// Location header have arrived. A connection closed or reset before any byte, a refused
// connection, a TLS failure, `timeouts.request` without a byte, a redirect loop or a redirect
// that leads nowhere do not answer. The round ends within `timeouts.resource`; every socket it
// opened is closed and gone when it returns. Runs an event loop on the calling thread, which
// must not be the main thread.
QList<bool> reachable(const QList<QUrl> &urls, const StatusMonitor::ProbeTimeouts &timeouts);

} // namespace StatusProbeHosts
