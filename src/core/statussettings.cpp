#include "core/statussettings.h"

// Reading the texts comes with the status form; until then nothing is watched.
QList<int> StatusSettings::ports() const
{
    return {};
}

QList<StatusSettings::Host> StatusSettings::hosts() const
{
    return {};
}
