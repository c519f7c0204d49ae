#include "platform/fileicons.h"

#include "common/pathtext.h"
#include "platform/linux/desktopentryfile.h"
#include "platform/linux/gio.h"
#include "platform/linux/icontheme.h"
#include "platform/terminals.h"

#include <QDirIterator>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The Icon key of the desktop entry at `path`; empty when there is none or it cannot be read.
QString desktopEntryIconKey(const QString &path)
{
    return DesktopEntryFile::current(path)->string(G_KEY_FILE_DESKTOP_KEY_ICON).trimmed();
}

// The program that an Exec line starts, as a file name; empty when the line does not parse.
QString execProgramName(const QString &exec)
{
    const QByteArray line = exec.toUtf8();
    gchar **argv = nullptr;
    if (line.isEmpty() || !g_shell_parse_argv(line.constData(), nullptr, &argv, nullptr))
        return {};
    const QString program = QFileInfo(QString::fromUtf8(argv[0])).fileName();
    g_strfreev(argv);
    return program;
}

// The Icon key of the first installed application (in the desktop's order of precedence) whose
// Exec line starts the program named `program`; empty when there is none.
QString applicationIconKey(const QString &program)
{
    const QStringList dirs =
        QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString &dir : dirs) {
        // The names are compared here rather than by a name filter, which (case-blind, as
        // here) Qt matches with a regular expression: the first match would load the
        // expression compiler into the process for good.
        QDirIterator entries(dir, QDir::Files, QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QString path = entries.next();
            if (!entries.fileName().endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
                continue;
            const DesktopEntryFile entry(path);
            if (entry.isApplication()
                && execProgramName(entry.string(G_KEY_FILE_DESKTOP_KEY_EXEC)) == program)
                return entry.string(G_KEY_FILE_DESKTOP_KEY_ICON).trimmed();
        }
    }
    return {};
}

// What Qt's icon theme lookups depend on: while it stays the same, a name found (or not found)
// in the theme stays so, except for icon files installed or removed meanwhile.
struct ThemeSetting
{
    QString name;
    QString fallbackName;
    QStringList searchPaths;
    QStringList fallbackSearchPaths;

    static ThemeSetting current()
    {
        return {QIcon::themeName(), QIcon::fallbackThemeName(), QIcon::themeSearchPaths(),
                QIcon::fallbackSearchPaths()};
    }

    bool operator==(const ThemeSetting &) const = default;
};

class ThemeFileIcons final : public FileIcons
{
public:
    ThemeFileIcons() { IconTheme::ensure(); }

    QIcon icon(const QString &path) const override
    {
        const QString file = PathText::outside(path);
        struct stat info;
        const bool present = !file.isEmpty() && ::stat(QFile::encodeName(file), &info) == 0;
        return iconOf(file, present ? &info : nullptr);
    }

    std::optional<QIcon> presentIcon(const QString &path) const override
    {
        const QString file = PathText::outside(path);
        struct stat info;
        if (file.isEmpty() || ::stat(QFile::encodeName(file), &info) != 0)
            return std::nullopt;
        return iconOf(file, &info);
    }

private:
    // The icon of `file`, of which stat() gave `info` (null: nothing there).
    QIcon iconOf(const QString &file, const struct stat *info) const
    {
        const bool regular = info && S_ISREG(info->st_mode);
        // A file without any execute bit cannot be executed by anyone, root included.
        if (regular && (info->st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0
            && ::access(QFile::encodeName(file), X_OK) == 0) {
            if (const QIcon terminal = terminalIcon(QFileInfo(file)); !terminal.isNull())
                return terminal;
        }
        if (regular && file.endsWith(QLatin1String(".desktop"))) {
            const QIcon own = iconFromKey(desktopEntryIconKey(file));
            if (!own.isNull())
                return own;
            const QIcon generic = QIcon::fromTheme(QStringLiteral("application-x-executable"));
            if (!generic.isNull())
                return generic;
        }
        const QMimeType type = mimeTypeOf(file, info);
        for (const QString &name : {type.iconName(), type.genericIconName()}) {
            if (name.isEmpty())
                continue;
            if (const QIcon icon = themeIcon(name); !icon.isNull())
                return icon;
        }
        return m_provider.icon(QFileInfo(file));
    }

    // What QMimeDatabase::mimeTypeForFile() gives for `file`, without its own look at a folder
    // or a regular file that `info` has seen already.
    QMimeType mimeTypeOf(const QString &file, const struct stat *info) const
    {
        if (info && S_ISDIR(info->st_mode))
            return m_mimeTypes.mimeTypeForName(QStringLiteral("inode/directory"));
        if (info && S_ISREG(info->st_mode)) {
            QFile content(file);
            return m_mimeTypes.mimeTypeForFileNameAndData(file, &content);
        }
        return m_mimeTypes.mimeTypeForFile(QFileInfo(file));
    }

    // An Icon value is an absolute file or a theme name; a name may carry a (deprecated)
    // extension.
    QIcon iconFromKey(const QString &key) const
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
        if (name.contains(QLatin1Char('/')))
            return {};
        return themeIcon(name);
    }

    // The theme's icon `name`, null when neither the theme nor a theme it falls back to has
    // it. Qt is asked once per name within a turn of the event loop while the theme setting
    // stays the same (feed writes ask for a few names many thousand times); the next turn, or
    // another theme, asks again, so that icons installed meanwhile are found.
    QIcon themeIcon(const QString &name) const
    {
        ThemeSetting setting = ThemeSetting::current();
        if (!(setting == m_themeSetting)) {
            m_themeIcons.clear();
            m_themeSetting = std::move(setting);
        }
        if (const auto known = m_themeIcons.constFind(name); known != m_themeIcons.cend())
            return *known;
        if (m_themeIcons.isEmpty()) {
            QMetaObject::invokeMethod(
                m_receiver.get(), [this] { m_themeIcons.clear(); }, Qt::QueuedConnection);
        }
        const QIcon icon = QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : QIcon();
        m_themeIcons.insert(name, icon);
        return icon;
    }

    // For a terminal program (one of the known terminals, also through a link such as
    // x-terminal-emulator): the icon of the application that the link leads to, else the theme's
    // terminal icon. Null for any other file.
    QIcon terminalIcon(const QFileInfo &info) const
    {
        const QString target = QFileInfo(info.canonicalFilePath()).fileName();
        if (!Terminals::find(info.fileName()) && !Terminals::find(target))
            return {};
        // Debian's alternatives may lead to a wrapper that translates the options.
        const QString program = target.endsWith(QLatin1String(".wrapper"))
                                    ? target.chopped(int(qstrlen(".wrapper")))
                                    : target;
        auto known = m_terminalIconKeys.constFind(program);
        if (known == m_terminalIconKeys.cend())
            known = m_terminalIconKeys.insert(program, applicationIconKey(program));
        const QIcon own = iconFromKey(*known);
        return own.isNull() ? QIcon::fromTheme(QStringLiteral("utilities-terminal")) : own;
    }

    QMimeDatabase m_mimeTypes;
    mutable QHash<QString, QString> m_terminalIconKeys;
    QFileIconProvider m_provider;
    // The theme icons found in this turn of the event loop, by name, and the setting they were
    // found with.
    mutable QHash<QString, QIcon> m_themeIcons;
    mutable ThemeSetting m_themeSetting;
    // Lives on the main thread; the turn's clearing is dropped once it is gone.
    std::unique_ptr<QObject> m_receiver = std::make_unique<QObject>();
};

} // namespace

std::unique_ptr<FileIcons> FileIcons::createDefault()
{
    return std::make_unique<ThemeFileIcons>();
}
