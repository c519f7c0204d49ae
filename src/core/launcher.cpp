#include "core/launcher.h"

#include "platform/alerts.h"
#include "platform/workspace.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace Launcher {
namespace {

void fail(const LaunchItem &item, const QString &reason)
{
    Alerts::shared().warning(
        QCoreApplication::translate("Zandrit", "„%1“ konnte nicht gestartet werden").arg(item.name),
        reason);
}

} // namespace

void run(const LaunchItem &item)
{
    switch (item.kind) {
    case LaunchKind::File:
        if (!QFileInfo::exists(item.filePath)) {
            fail(item, QCoreApplication::translate("Zandrit", "Datei oder Ordner nicht gefunden:\n%1")
                           .arg(item.filePath));
            return;
        }
        Workspace::shared().openFile(item.filePath);
        return;
    case LaunchKind::Application:
    case LaunchKind::Terminal:
        return;
    }
}

} // namespace Launcher
