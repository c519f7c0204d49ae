#pragma once

#include "buildsettings.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QString>

// The zandrit program of this build, as the process tests start it.
namespace ZandritProgram {

inline QString program()
{
    return qEnvironmentVariable("ZANDRIT_BINARY_DIR") + QStringLiteral("/src/app/zandrit");
}

// Whether an instance holds Zandrit's name on the session bus.
inline bool instanceRuns()
{
    return QDBusConnection::sessionBus()
        .interface()
        ->isServiceRegistered(QString::fromLatin1(BuildSettings::appId))
        .value();
}

} // namespace ZandritProgram
