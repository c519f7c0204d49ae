#include "platform/defaults.h"

#include "platform/terminals.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace Defaults {

QString terminalAppPath()
{
    static const QString path = [] {
        const QString debianDefault = QStringLiteral("/usr/bin/x-terminal-emulator");
        if (QFileInfo::exists(debianDefault))
            return debianDefault;
        for (const Terminals::Terminal &terminal : Terminals::known()) {
            const QString found = QStandardPaths::findExecutable(terminal.program);
            if (!found.isEmpty())
                return found;
        }
        return debianDefault;
    }();
    return path;
}

QString applicationSupportPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString scriptInterpreter()
{
    const QString zsh = QStringLiteral("/bin/zsh");
    return QFileInfo::exists(zsh) ? zsh : QStringLiteral("/bin/bash");
}

QString temporaryPath()
{
    return QDir::tempPath();
}

QSettings *newSettings()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return new QSettings(folder + QStringLiteral("/Zandrit/Zandrit.conf"), QSettings::IniFormat);
}

} // namespace Defaults
