#include "platform/symbols.h"

#include "platform/linux/icontheme.h"

#include <QFile>
#include <QHash>

namespace {

// Zandrit's symbol names and what stands for them here: a symbolic icon of the Adwaita theme,
// or, where the theme has nothing fitting, one of our own images (":" marks those).
const QHash<QString, QString> &aliases()
{
    static const QHash<QString, QString> table = {
        // The symbols offered for groups.
        {QStringLiteral("folder"), QStringLiteral("folder-symbolic")},
        {QStringLiteral("briefcase"), QStringLiteral(":briefcase")},
        {QStringLiteral("house"), QStringLiteral("user-home-symbolic")},
        {QStringLiteral("hammer"), QStringLiteral(":hammer")},
        {QStringLiteral("wrench.and.screwdriver"), QStringLiteral("preferences-system-symbolic")},
        {QStringLiteral("terminal"), QStringLiteral("utilities-terminal-symbolic")},
        {QStringLiteral("chevron.left.forwardslash.chevron.right"),
         QStringLiteral(":chevron.left.forwardslash.chevron.right")},
        {QStringLiteral("paintbrush"), QStringLiteral("applications-graphics-symbolic")},
        {QStringLiteral("pencil.and.ruler"), QStringLiteral("document-edit-symbolic")},
        {QStringLiteral("doc.text"), QStringLiteral("x-office-document-symbolic")},
        {QStringLiteral("book"), QStringLiteral("accessories-dictionary-symbolic")},
        {QStringLiteral("graduationcap"), QStringLiteral(":graduationcap")},
        {QStringLiteral("music.note"), QStringLiteral("audio-x-generic-symbolic")},
        {QStringLiteral("film"), QStringLiteral("video-x-generic-symbolic")},
        {QStringLiteral("camera"), QStringLiteral("camera-photo-symbolic")},
        {QStringLiteral("photo"), QStringLiteral("image-x-generic-symbolic")},
        {QStringLiteral("gamecontroller"), QStringLiteral("input-gaming-symbolic")},
        {QStringLiteral("globe"), QStringLiteral(":globe")},
        {QStringLiteral("antenna.radiowaves.left.and.right"),
         QStringLiteral("network-cellular-symbolic")},
        {QStringLiteral("airplane"), QStringLiteral("airplane-mode-symbolic")},
        {QStringLiteral("cart"), QStringLiteral(":cart")},
        {QStringLiteral("creditcard"), QStringLiteral(":creditcard")},
        {QStringLiteral("heart"), QStringLiteral("emblem-favorite-symbolic")},
        {QStringLiteral("star"), QStringLiteral("starred-symbolic")},
        // The symbols of the windows, the widget
        // and the icon fallback.
        {QStringLiteral("questionmark.app"), QStringLiteral(":questionmark.app")},
        {QStringLiteral("questionmark.square.dashed"),
         QStringLiteral(":questionmark.square.dashed")},
        {QStringLiteral("plus"), QStringLiteral("list-add-symbolic")},
        {QStringLiteral("minus"), QStringLiteral("list-remove-symbolic")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("system-search-symbolic")},
        {QStringLiteral("internaldrive"), QStringLiteral("drive-harddisk-symbolic")},
        {QStringLiteral("network"), QStringLiteral("network-wired-symbolic")},
        {QStringLiteral("arrow.triangle.branch"), QStringLiteral(":arrow.triangle.branch")},
        // Three dots, which read as "more" even at the size of a chip's symbol (a ring around
        // them blurs into a minus sign there).
        {QStringLiteral("ellipsis.circle"), QStringLiteral("view-more-horizontal-symbolic")},
        {QStringLiteral("chevron.right"), QStringLiteral("go-next-symbolic")},
        {QStringLiteral("chevron.down"), QStringLiteral("go-down-symbolic")},
        {QStringLiteral("square.grid.2x2"), QStringLiteral("view-grid-symbolic")},
        {QStringLiteral("square.stack"), QStringLiteral("edit-copy-symbolic")},
    };
    return table;
}

// Where one of our own images lives among the application's resources.
QString ownImagePath(const QString &target)
{
    return QStringLiteral(":/symbols/") + target.mid(1) + QStringLiteral(".svg");
}

// A theme icon name is a file name within the theme's folders: never empty, never a path, and
// short enough for a file name (so an absurdly long name is never looked up in every folder).
bool isThemeName(const QString &name)
{
    return !name.isEmpty() && name.size() <= 255 && !name.contains(QLatin1Char('/'));
}

class ThemeSymbols final : public Symbols
{
public:
    ThemeSymbols() { IconTheme::ensure(); }

    bool exists(const QString &name) const override
    {
        const auto alias = aliases().constFind(name);
        if (alias != aliases().cend())
            return targetExists(*alias);
        return isThemeName(name) && QIcon::hasThemeIcon(name);
    }

    QIcon icon(const QString &name) const override
    {
        if (!exists(name))
            return {};
        const QString target = aliases().value(name, name);
        if (target.startsWith(QLatin1Char(':')))
            return QIcon(ownImagePath(target));
        return QIcon::fromTheme(target);
    }

private:
    static bool targetExists(const QString &target)
    {
        if (target.startsWith(QLatin1Char(':')))
            return QFile::exists(ownImagePath(target));
        return QIcon::hasThemeIcon(target);
    }
};

} // namespace

std::unique_ptr<Symbols> Symbols::createDefault()
{
    return std::make_unique<ThemeSymbols>();
}
