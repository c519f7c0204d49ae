#pragma once

#include "platform/service.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// git on this system: whether it may be used at all, and the status of a working tree, read from
// the repository's own files.
class GitReader
{
public:
    virtual ~GitReader() = default;

    // The program, then its arguments, whose exit status 0 says that git may be used
    // (/usr/bin/git --version).
    virtual QStringList availabilityCheck() const = 0;

    // The status of the working tree that holds the existing folder `folder` (absolute, tilde
    // already expanded) in the form of git's "status --porcelain=v2 --branch" listing: the
    // "# branch.oid", "# branch.head", "# branch.upstream" and "# branch.ab +A -B" headers, then
    // one line per entry ("1 XY path", "2 XY path<TAB>source", "u XY path", "? path"), paths
    // quoted as git quotes them, in the repository's own status settings. Nothing where git
    // itself gives no status: no working tree (a folder outside any repository, in a bare one or
    // inside a git directory), a repository that cannot be read or may not be (another user's,
    // not marked safe), a setting git refuses. It never starts a program, whatever the
    // repository's configuration, attributes or hooks name (fsmonitor, filter drivers, textconv,
    // hooks, helpers, pagers): neither the repository above `folder` nor its submodules can make
    // it run anything. Blocks until read; safe on any thread.
    virtual std::optional<QByteArray> statusListing(const QString &folder) const = 0;

    static GitReader &shared() { return Service<GitReader>::shared(); }
    static std::unique_ptr<GitReader> createDefault();
};
