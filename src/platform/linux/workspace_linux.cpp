#include "platform/workspace.h"

#include <QFileInfo>

// GLib's headers use "signals" as an identifier, which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <glib.h>
#pragma pop_macro("signals")

namespace {

bool isDesktopEntryPath(const QString &path)
{
    return path.endsWith(QLatin1String(".desktop"));
}

bool isAppImagePath(const QString &path)
{
    return path.endsWith(QLatin1String(".AppImage"), Qt::CaseInsensitive)
           && QFileInfo(path).isFile();
}

// The desktop entry at `path` when it is one of Type=Application; the caller frees it.
GKeyFile *loadApplicationEntry(const QString &path)
{
    if (!isDesktopEntryPath(path))
        return nullptr;
    GKeyFile *file = g_key_file_new();
    const QByteArray local = QFile::encodeName(path);
    gchar *type = nullptr;
    if (g_key_file_load_from_file(file, local.constData(), G_KEY_FILE_NONE, nullptr))
        type = g_key_file_get_string(file, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_TYPE,
                                     nullptr);
    const bool application = type && qstrcmp(type, G_KEY_FILE_DESKTOP_TYPE_APPLICATION) == 0;
    g_free(type);
    if (!application) {
        g_key_file_free(file);
        return nullptr;
    }
    return file;
}

class LinuxWorkspace final : public Workspace
{
public:
    bool isApplication(const QString &path) const override
    {
        if (isAppImagePath(path))
            return true;
        GKeyFile *entry = loadApplicationEntry(path);
        if (!entry)
            return false;
        g_key_file_free(entry);
        return true;
    }

    QString applicationName(const QString &path) const override
    {
        if (GKeyFile *entry = loadApplicationEntry(path)) {
            gchar *name = g_key_file_get_locale_string(entry, G_KEY_FILE_DESKTOP_GROUP,
                                                       G_KEY_FILE_DESKTOP_KEY_NAME, nullptr,
                                                       nullptr);
            const QString result = QString::fromUtf8(name);
            g_free(name);
            g_key_file_free(entry);
            if (!result.isEmpty())
                return result;
        }
        return QFileInfo(path).completeBaseName();
    }

    void openApplication(const QString &appPath, Completion done) override
    {
        done(QStringLiteral("Not available yet: %1").arg(appPath));
    }

    void openFile(const QString &) override {}

    void openUrl(const QUrl &) override {}

    void openInTerminal(const QString &, const QString &terminalPath, Completion done) override
    {
        done(QStringLiteral("Not available yet: %1").arg(terminalPath));
    }
};

} // namespace

std::unique_ptr<Workspace> Workspace::createDefault()
{
    return std::make_unique<LinuxWorkspace>();
}
