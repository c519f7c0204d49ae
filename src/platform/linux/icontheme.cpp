#include "platform/linux/icontheme.h"

#include <QDir>
#include <QIcon>
#include <QStandardPaths>

namespace IconTheme {

namespace {

const QString adwaita = QStringLiteral("Adwaita");
const QString hicolor = QStringLiteral("hicolor");

// $XDG_DATA_HOME/icons, every $XDG_DATA_DIRS/icons and ~/.icons, in the order of lookup.
QStringList xdgIconFolders()
{
    QStringList folders =
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                  QStandardPaths::LocateDirectory);
    const QString legacy = QDir::homePath() + QStringLiteral("/.icons");
    if (QFileInfo(legacy).isDir())
        folders.prepend(legacy);
    return folders;
}

} // namespace

void ensure()
{
    static bool done = false;
    if (done)
        return;
    done = true;

    QStringList paths = QIcon::themeSearchPaths();
    bool added = false;
    for (const QString &folder : xdgIconFolders()) {
        if (!paths.contains(folder)) {
            paths.append(folder);
            added = true;
        }
    }
    if (added)
        QIcon::setThemeSearchPaths(paths);

    if (QIcon::themeName().isEmpty() || QIcon::themeName() == hicolor)
        QIcon::setThemeName(adwaita);
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == hicolor)
        QIcon::setFallbackThemeName(adwaita);
}

} // namespace IconTheme
