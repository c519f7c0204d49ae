#include "platform/linux/desktopentryfile.h"

#include "platform/linux/gio.h"

#include <QCoreApplication>
#include <QFile>
#include <array>
#include <sys/stat.h>

namespace {

QString takeString(gchar *text)
{
    const QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

// What stat() shows of a file: equal stamps within one turn of the event loop are taken as the
// same bytes.
struct Stamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const Stamp &other) const
    {
        return device == other.device && inode == other.inode && size == other.size
               && modified.tv_sec == other.modified.tv_sec
               && modified.tv_nsec == other.modified.tv_nsec
               && changed.tv_sec == other.changed.tv_sec
               && changed.tv_nsec == other.changed.tv_nsec;
    }
};

struct Parsed
{
    QString path;
    Stamp stamp;
    std::shared_ptr<const DesktopEntryFile> file;
};

// The files parsed in this turn of the event loop, the latest first. A few are enough: the
// readers of one entry (its running state, its icon) ask one after the other.
struct TurnCache
{
    std::array<Parsed, 4> parsed;
    bool clearQueued = false;
    qsizetype parses = 0;
};

TurnCache &turnCache()
{
    static TurnCache cache;
    return cache;
}

} // namespace

std::shared_ptr<const DesktopEntryFile> DesktopEntryFile::current(const QString &path)
{
    TurnCache &cache = turnCache();
    QCoreApplication *const app = QCoreApplication::instance();
    struct stat info;
    if (!app || path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::make_shared<const DesktopEntryFile>(path);
    const Stamp stamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
    for (const Parsed &parsed : cache.parsed) {
        if (parsed.file && parsed.stamp == stamp && parsed.path == path)
            return parsed.file;
    }
    auto file = std::make_shared<const DesktopEntryFile>(path);
    std::move_backward(cache.parsed.begin(), cache.parsed.end() - 1, cache.parsed.end());
    cache.parsed.front() = {path, stamp, file};
    if (!cache.clearQueued) {
        cache.clearQueued = true;
        QMetaObject::invokeMethod(
            app,
            [] {
                TurnCache &cache = turnCache();
                cache.parsed = {};
                cache.clearQueued = false;
            },
            Qt::QueuedConnection);
    }
    return file;
}

qsizetype DesktopEntryFile::parseCount()
{
    return turnCache().parses;
}

void DesktopEntryFile::Free::operator()(GKeyFile *file) const
{
    g_key_file_free(file);
}

DesktopEntryFile::DesktopEntryFile(const QString &path)
    : m_file(g_key_file_new())
{
    ++turnCache().parses;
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
