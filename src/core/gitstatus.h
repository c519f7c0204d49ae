#pragma once

#include <QtGlobal>

// The git counts of a repository: entries of its status listing, and commits ahead of and
// behind its upstream (0 each without an upstream).
struct GitStatus
{
    qint64 changes = 0;
    qint64 ahead = 0;
    qint64 behind = 0;

    friend bool operator==(const GitStatus &, const GitStatus &) = default;
};
