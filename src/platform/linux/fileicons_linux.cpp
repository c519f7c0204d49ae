#include "platform/fileicons.h"

#include "common/pathtext.h"
#include "platform/linux/desktopentryfile.h"
#include "platform/linux/gio.h"
#include "platform/linux/icontheme.h"
#include "platform/terminals.h"

#include <QDirIterator>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QStandardPaths>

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

class ThemeFileIcons final : public FileIcons
{
public:
    ThemeFileIcons() { IconTheme::ensure(); }

    QIcon icon(const QString &path) const override
    {
        const QFileInfo info(PathText::outside(path));
        if (const QIcon terminal = terminalIcon(info); !terminal.isNull())
            return terminal;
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
    // For a terminal program (one of the known terminals, also through a link such as
    // x-terminal-emulator): the icon of the application that the link leads to, else the theme's
    // terminal icon. Null for any other file.
    QIcon terminalIcon(const QFileInfo &info) const
    {
        if (!info.isFile() || !info.isExecutable())
            return {};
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
};

} // namespace

std::unique_ptr<FileIcons> FileIcons::createDefault()
{
    return std::make_unique<ThemeFileIcons>();
}
