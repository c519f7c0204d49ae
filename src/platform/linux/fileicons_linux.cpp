#include "platform/fileicons.h"

#include "platform/linux/desktopentryfile.h"
#include "platform/linux/gio.h"
#include "platform/linux/icontheme.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {

// The Icon key of the desktop entry at `path`; empty when there is none or it cannot be read.
QString desktopEntryIconKey(const QString &path)
{
    return DesktopEntryFile(path).string(G_KEY_FILE_DESKTOP_KEY_ICON).trimmed();
}

// An Icon value is an absolute file or a theme name; a name may carry a (deprecated) extension.
QIcon iconFromKey(const QString &key)
{
    if (key.isEmpty())
        return {};
    if (key.startsWith(QLatin1Char('/')))
        return QFileInfo(key).isFile() ? QIcon(key) : QIcon();
    QString name = key;
    for (const char *extension : {".png", ".svg", ".xpm"}) {
        if (name.endsWith(QLatin1String(extension))) {
            name.chop(4);
            break;
        }
    }
    if (name.contains(QLatin1Char('/')) || !QIcon::hasThemeIcon(name))
        return {};
    return QIcon::fromTheme(name);
}

class ThemeFileIcons final : public FileIcons
{
public:
    ThemeFileIcons() { IconTheme::ensure(); }

    QIcon icon(const QString &path) const override
    {
        const QFileInfo info(path);
        if (path.endsWith(QLatin1String(".desktop")) && info.isFile()) {
            const QIcon own = iconFromKey(desktopEntryIconKey(path));
            if (!own.isNull())
                return own;
            const QIcon generic = QIcon::fromTheme(QStringLiteral("application-x-executable"));
            if (!generic.isNull())
                return generic;
        }
        const QMimeType type = m_mimeTypes.mimeTypeForFile(info);
        for (const QString &name : {type.iconName(), type.genericIconName()}) {
            if (!name.isEmpty() && QIcon::hasThemeIcon(name))
                return QIcon::fromTheme(name);
        }
        return m_provider.icon(info);
    }

private:
    QMimeDatabase m_mimeTypes;
    QFileIconProvider m_provider;
};

} // namespace

std::unique_ptr<FileIcons> FileIcons::createDefault()
{
    return std::make_unique<ThemeFileIcons>();
}
