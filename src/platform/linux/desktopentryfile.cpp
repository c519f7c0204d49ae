#include "platform/linux/desktopentryfile.h"

#include "platform/linux/gio.h"

#include <QFile>

namespace {

QString takeString(gchar *text)
{
    const QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

} // namespace

void DesktopEntryFile::Free::operator()(GKeyFile *file) const
{
    g_key_file_free(file);
}

DesktopEntryFile::DesktopEntryFile(const QString &path)
    : m_file(g_key_file_new())
{
    const QByteArray local = QFile::encodeName(path);
    GError *error = nullptr;
    if (!g_key_file_load_from_file(m_file.get(), local.constData(), G_KEY_FILE_NONE, &error)) {
        m_error = QString::fromUtf8(error->message);
        g_error_free(error);
        return;
    }
    m_loaded = g_key_file_has_group(m_file.get(), G_KEY_FILE_DESKTOP_GROUP);
}

DesktopEntryFile::~DesktopEntryFile() = default;

QString DesktopEntryFile::string(const char *key) const
{
    if (!m_loaded)
        return {};
    return takeString(g_key_file_get_string(m_file.get(), G_KEY_FILE_DESKTOP_GROUP, key, nullptr));
}

QString DesktopEntryFile::localeString(const char *key) const
{
    if (!m_loaded)
        return {};
    return takeString(g_key_file_get_locale_string(m_file.get(), G_KEY_FILE_DESKTOP_GROUP, key,
                                                   nullptr, nullptr));
}

bool DesktopEntryFile::boolean(const char *key) const
{
    return m_loaded && g_key_file_get_boolean(m_file.get(), G_KEY_FILE_DESKTOP_GROUP, key, nullptr);
}

bool DesktopEntryFile::isApplication() const
{
    return string(G_KEY_FILE_DESKTOP_KEY_TYPE)
           == QLatin1String(G_KEY_FILE_DESKTOP_TYPE_APPLICATION);
}
