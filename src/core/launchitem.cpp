#include "core/launchitem.h"

#include "common/pathtext.h"
#include "platform/defaults.h"
#include "platform/workspace.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace LaunchKinds {

const QList<LaunchKind> &all()
{
    static const QList<LaunchKind> kinds = {LaunchKind::Application, LaunchKind::Terminal,
                                            LaunchKind::File};
    return kinds;
}

QString text(LaunchKind kind)
{
    switch (kind) {
    case LaunchKind::Application: return QStringLiteral("application");
    case LaunchKind::Terminal: return QStringLiteral("terminal");
    case LaunchKind::File: return QStringLiteral("file");
    }
    return {};
}

std::optional<LaunchKind> fromText(const QString &text)
{
    for (LaunchKind kind : all()) {
        if (LaunchKinds::text(kind) == text)
            return kind;
    }
    return std::nullopt;
}

} // namespace LaunchKinds

LaunchItem::LaunchItem()
    : LaunchItem(QUuid::createUuid())
{
}

LaunchItem::LaunchItem(const QUuid &id)
    : id(id)
    , name(QCoreApplication::translate("Zandrit", "Neuer Eintrag"))
    , terminalAppPath(Defaults::terminalAppPath())
{
}

QString localPathOf(const QUrl &url)
{
    return PathText::withoutTrailingSlashes(url.toLocalFile());
}

LaunchItem LaunchItem::fromDroppedUrl(const QUrl &url)
{
    LaunchItem item;
    const QString path = localPathOf(url);
    if (Workspace::shared().isApplication(path)) {
        item.kind = LaunchKind::Application;
        item.appPath = path;
        item.name = Workspace::shared().applicationName(path);
    } else {
        item.kind = LaunchKind::File;
        item.filePath = path;
        item.name = QFileInfo(path).fileName();
    }
    return item;
}

QString LaunchItem::iconSourcePath() const
{
    switch (kind) {
    case LaunchKind::Terminal: return iconAppPath.isEmpty() ? terminalAppPath : iconAppPath;
    case LaunchKind::Application: return appPath;
    case LaunchKind::File: return filePath;
    }
    return {};
}

size_t qHash(const LaunchItem &item, size_t seed)
{
    return qHashMulti(seed, item.id, item.name, item.kind, item.appPath, item.filePath,
                      item.workingDirectory, item.command, item.terminalAppPath, item.iconAppPath,
                      item.autoStart, item.groupID.value_or(QUuid()), item.groupID.has_value(),
                      item.shortcut.value_or(KeyCombo{}), item.shortcut.has_value());
}

ItemGroup::ItemGroup()
    : id(QUuid::createUuid())
    , name(QCoreApplication::translate("Zandrit", "Neue Gruppe"))
    , symbol(QStringLiteral("folder"))
{
}

size_t qHash(const ItemGroup &group, size_t seed)
{
    return qHashMulti(seed, group.id, group.name, group.symbol);
}
