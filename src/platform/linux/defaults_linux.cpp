#include "platform/defaults.h"

#include "platform/terminals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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

QString runtimePath()
{
    const QByteArray path = qgetenv("XDG_RUNTIME_DIR");
    struct stat info;
    if (!path.startsWith('/') || ::stat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::getuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return {};
    return QFile::decodeName(path);
}

QString scriptFolderPath()
{
    const QString runtime = runtimePath();
    if (!runtime.isEmpty())
        return runtime + QStringLiteral("/Zandrit");
    return temporaryPath() + QStringLiteral("/Zandrit-") + QString::number(::getuid());
}

namespace {

QString userName()
{
    const QString fromEnvironment = qEnvironmentVariable("USER");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    if (const passwd *entry = getpwuid(getuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return {};
}

struct SettingsPage
{
    QString page;
    QStringList desktops; // XDG_CURRENT_DESKTOP names, compared without case
    QStringList command;  // program name, then arguments
};

// Only the network pages: the backup settings are the backup tool's own window (Backups).
const QList<SettingsPage> &settingsPages()
{
    static const QList<SettingsPage> pages = {
        {QStringLiteral("network"),
         {QStringLiteral("GNOME"), QStringLiteral("Unity")},
         {QStringLiteral("gnome-control-center"), QStringLiteral("network")}},
        {QStringLiteral("network"),
         {QStringLiteral("KDE")},
         {QStringLiteral("systemsettings"), QStringLiteral("kcm_networkmanagement")}},
        {QStringLiteral("network"),
         {QStringLiteral("KDE")},
         {QStringLiteral("systemsettings5"), QStringLiteral("kcm_networkmanagement")}},
        {QStringLiteral("network"),
         {QStringLiteral("X-Cinnamon"), QStringLiteral("Cinnamon")},
         {QStringLiteral("cinnamon-settings"), QStringLiteral("network")}},
        {QStringLiteral("network"),
         {QStringLiteral("Budgie")},
         {QStringLiteral("budgie-control-center"), QStringLiteral("network")}},
        {QStringLiteral("network"),
         {QStringLiteral("XFCE"), QStringLiteral("MATE"), QStringLiteral("LXQt"),
          QStringLiteral("LXDE")},
         {QStringLiteral("nm-connection-editor")}},
    };
    return pages;
}

bool belongsTo(const SettingsPage &entry, const QStringList &desktops)
{
    for (const QString &desktop : desktops) {
        if (entry.desktops.contains(desktop, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

QString volumesPath()
{
    const QString user = userName();
    if (!user.isEmpty()) {
        for (const QString &base : {QStringLiteral("/run/media/"), QStringLiteral("/media/")}) {
            if (QFileInfo(base + user).isDir())
                return base + user;
        }
    }
    return QStringLiteral("/mnt");
}

QStringList systemSettingsCommand(const QString &page)
{
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    QList<const SettingsPage *> candidates;
    for (const SettingsPage &entry : settingsPages()) {
        if (entry.page == page && belongsTo(entry, desktops))
            candidates.append(&entry);
    }
    for (const SettingsPage &entry : settingsPages()) {
        if (entry.page == page && !belongsTo(entry, desktops))
            candidates.append(&entry);
    }
    for (const SettingsPage *entry : std::as_const(candidates)) {
        const QString program = QStandardPaths::findExecutable(entry->command.first());
        if (!program.isEmpty())
            return QStringList{program} + entry->command.mid(1);
    }
    return {};
}

QString lsofPath()
{
    return QStringLiteral("/usr/bin/lsof");
}

QString psPath()
{
    return QStringLiteral("/bin/ps");
}

QSettings *newSettings()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return new QSettings(folder + QStringLiteral("/Zandrit/Zandrit.conf"), QSettings::IniFormat);
}

} // namespace Defaults
