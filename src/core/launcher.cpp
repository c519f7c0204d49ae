#include "core/launcher.h"

#include "common/pathtext.h"
#include "common/uuidtext.h"
#include "platform/alerts.h"
#include "platform/defaults.h"
#include "platform/userpaths.h"
#include "platform/workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <optional>
#include <unistd.h>

namespace Launcher {
namespace {

constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

void fail(const LaunchItem &item, const QString &reason)
{
    Alerts::shared().warning(
        QCoreApplication::translate("Zandrit", "„%1“ konnte nicht gestartet werden").arg(item.name),
        reason);
}

// Whether anything is at `path`, a symbolic link that leads nowhere included.
bool existsAt(const QString &path)
{
    const QFileInfo info(PathText::outside(path));
    return info.exists() || info.isSymLink();
}

// The folder of the scripts, made when missing. It is named for this user, but its parent may be
// shared with other users (/tmp), so it must be a real folder of this user that nobody else can
// write into; otherwise another user could swap a script before the terminal runs it.
std::optional<QString> scriptFolder(QString *error)
{
    const QString folder = Defaults::scriptFolderPath();
    const QString parent = QFileInfo(folder).absolutePath();
    if (!QDir().mkpath(parent)) {
        *error = QCoreApplication::translate("Zandrit", "Ordner kann nicht angelegt werden:\n%1")
                     .arg(parent);
        return std::nullopt;
    }
    QDir().mkdir(folder, ownerOnly);
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir() || info.ownerId() != ::getuid()) {
        *error = QCoreApplication::translate("Zandrit", "Ordner kann nicht angelegt werden:\n%1")
                     .arg(folder);
        return std::nullopt;
    }
    QFile handle(folder);
    if (!handle.setPermissions(ownerOnly)) {
        *error = QStringLiteral("%1:\n%2").arg(folder, handle.errorString());
        return std::nullopt;
    }
    return folder;
}

// The script's lines, each ending in a line feed.
QByteArray scriptText(const QString &dir, const QString &command)
{
    QStringList lines;
    lines << QStringLiteral("#!") + Defaults::scriptInterpreter() + QStringLiteral(" -il");
    lines << QStringLiteral("rm -- \"$0\"");
    if (!dir.isEmpty()) {
        QString quoted = dir;
        quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
        lines << QStringLiteral("cd '") + quoted + QStringLiteral("' || exit 1");
    }
    lines << QStringLiteral("clear");
    if (!command.trimmed().isEmpty())
        lines << command;
    lines << QStringLiteral("exec \"$SHELL\" -l");
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

// Writes a new self-deleting script that changes into `dir` (when not empty) and runs
// `command`; its path, or nothing with `error` set.
std::optional<QString> writeScript(const QString &dir, const QString &command, QString *error)
{
    const std::optional<QString> folder = scriptFolder(error);
    if (!folder)
        return std::nullopt;
    const QString path = *folder + QLatin1Char('/') + UuidText::format(QUuid::createUuid())
                         + QStringLiteral(".command");
    // The script lives only until its terminal runs it, so it is not synced to the disk (which
    // would hold up every launch): a new file of this user's beside it, moved into place whole.
    const QByteArray text = scriptText(dir, command);
    QFile file(path + QStringLiteral(".new"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                   QFile::ReadOwner | QFile::WriteOwner)
        || file.write(text) != text.size()) {
        *error = file.errorString();
        file.remove();
        return std::nullopt;
    }
    file.close();
    if (!file.rename(path)) {
        *error = file.errorString();
        file.remove();
        return std::nullopt;
    }
    if (!file.setPermissions(ownerOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    return path;
}

// The completion of a workspace call: an error becomes the entry's alert.
Workspace::Completion failOnError(const LaunchItem &item)
{
    return [item](const QString &error) {
        if (!error.isEmpty())
            fail(item, error);
    };
}

void runApplication(const LaunchItem &item)
{
    if (!existsAt(item.appPath)) {
        fail(item, QCoreApplication::translate("Zandrit", "Programm nicht gefunden:\n%1")
                       .arg(item.appPath));
        return;
    }
    Workspace::shared().openApplication(item.appPath, failOnError(item));
}

void runFile(const LaunchItem &item)
{
    if (!existsAt(item.filePath)) {
        fail(item, QCoreApplication::translate("Zandrit", "Datei oder Ordner nicht gefunden:\n%1")
                       .arg(item.filePath));
        return;
    }
    Workspace::shared().openFile(item.filePath, failOnError(item));
}

void runTerminal(const LaunchItem &item)
{
    if (!existsAt(item.terminalAppPath)) {
        fail(item, QCoreApplication::translate("Zandrit", "Terminal-Programm nicht gefunden:\n%1")
                       .arg(item.terminalAppPath));
        return;
    }
    const QString dir = UserPaths::expandTilde(item.workingDirectory);
    if (!dir.isEmpty() && !QFileInfo(PathText::outside(dir)).isDir()) {
        fail(item, QCoreApplication::translate("Zandrit", "Ordner nicht gefunden:\n%1").arg(dir));
        return;
    }
    QString error;
    const std::optional<QString> script = writeScript(dir, item.command, &error);
    if (!script) {
        fail(item, error);
        return;
    }
    Workspace::shared().openInTerminal(*script, item.terminalAppPath, item.name,
                                       failOnError(item));
}

} // namespace

void run(const LaunchItem &item)
{
    switch (item.kind) {
    case LaunchKind::Application: runApplication(item); return;
    case LaunchKind::File: runFile(item); return;
    case LaunchKind::Terminal: runTerminal(item); return;
    }
}

} // namespace Launcher
