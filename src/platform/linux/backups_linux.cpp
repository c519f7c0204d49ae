#include "platform/backups.h"

#include "platform/linux/gio.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

// Déjà Dup, the backup tool of GNOME-based desktops: its settings schema, the key in which it
// notes the time of each completed backup (ISO 8601), and its desktop entry.
constexpr char schemaId[] = "org.gnome.DejaDup";
constexpr char lastBackupKey[] = "last-backup";
constexpr char desktopEntryId[] = "org.gnome.DejaDup.desktop";
// The process names of Déjà Dup and of the engines it runs a backup with, and the actions of
// those engines that restore rather than back up.
constexpr QByteArrayView toolName("deja-dup");
constexpr QByteArrayView engineNames[] = {"duplicity", "restic"};
constexpr QByteArrayView restoreActions[] = {"restore", "list-current-files", "ls", "dump"};

// Déjà Dup's settings schema where it is installed, else null. The caller unrefs it.
GSettingsSchema *lookUpSchema()
{
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    if (!source)
        return nullptr;
    GSettingsSchema *schema = g_settings_schema_source_lookup(source, schemaId, TRUE);
    if (schema && !g_settings_schema_has_key(schema, lastBackupKey)) {
        g_settings_schema_unref(schema);
        return nullptr;
    }
    return schema;
}

bool isInstalled()
{
    GSettingsSchema *schema = lookUpSchema();
    if (!schema)
        return false;
    g_settings_schema_unref(schema);
    return true;
}

// A time in ISO 8601 as Déjà Dup writes it; one without a zone is UTC, as Déjà Dup reads it.
std::optional<QDateTime> fromIso8601(const char *text)
{
    if (!text || !*text)
        return std::nullopt;
    GTimeZone *utc = g_time_zone_new_utc();
    GDateTime *time = g_date_time_new_from_iso8601(text, utc);
    g_time_zone_unref(utc);
    if (!time)
        return std::nullopt;
    const qint64 msecs =
        qint64(g_date_time_to_unix(time)) * 1000 + g_date_time_get_microsecond(time) / 1000;
    g_date_time_unref(time);
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

// The whole of a small file below /proc; empty when it cannot be read.
QByteArray readProcFile(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray text;
    char chunk[4096];
    ssize_t got;
    while ((got = ::read(fd, chunk, sizeof chunk)) > 0 && text.size() < 1024 * 1024)
        text.append(chunk, got);
    ::close(fd);
    return text;
}

struct Process
{
    QByteArray name; // the kernel's short name of its program ("comm")
    pid_t parent = 0;
};

// The current user's processes by id, with their names and parents.
std::unordered_map<pid_t, Process> userProcesses()
{
    std::unordered_map<pid_t, Process> processes;
    DIR *proc = opendir("/proc");
    if (!proc)
        return processes;
    const uid_t user = getuid();
    while (const dirent *entry = readdir(proc)) {
        char *end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        struct stat info;
        if (fstatat(dirfd(proc), entry->d_name, &info, 0) != 0 || info.st_uid != user)
            continue;
        // "<pid> (<name>) <state> <parent> ...": the name may hold blanks and parentheses.
        const QByteArray stat = readProcFile("/proc/" + QByteArray(entry->d_name) + "/stat");
        const qsizetype open = stat.indexOf('(');
        const qsizetype close = stat.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> fields = stat.sliced(close + 1).simplified().split(' ');
        if (fields.size() < 2)
            continue;
        processes.emplace(pid_t(pid), Process{stat.sliced(open + 1, close - open - 1),
                                              pid_t(fields.at(1).toLong())});
    }
    closedir(proc);
    return processes;
}

// Whether the engine process `pid` restores rather than backs up, by its arguments.
bool restores(pid_t pid)
{
    const QByteArray arguments = readProcFile("/proc/" + QByteArray::number(pid) + "/cmdline");
    for (const QByteArray &argument : arguments.split('\0')) {
        for (const QByteArrayView action : restoreActions) {
            if (argument == action)
                return true;
        }
    }
    return false;
}

// Déjà Dup makes a backup when one of its engines runs as its child for anything but a
// restore. Déjà Dup itself also runs while it only shows its window.
bool backupRuns()
{
    const std::unordered_map<pid_t, Process> processes = userProcesses();
    for (const auto &[pid, process] : processes) {
        if (std::find(std::begin(engineNames), std::end(engineNames), process.name)
            == std::end(engineNames))
            continue;
        const auto parent = processes.find(process.parent);
        if (parent != processes.end() && parent->second.name == toolName && !restores(pid))
            return true;
    }
    return false;
}

class DejaDupBackups final : public Backups
{
public:
    std::optional<QDateTime> lastBackupDate() const override
    {
        GSettingsSchema *schema = lookUpSchema();
        if (!schema)
            return std::nullopt;
        GSettings *settings = g_settings_new_full(schema, nullptr, nullptr);
        gchar *text = g_settings_get_string(settings, lastBackupKey);
        const std::optional<QDateTime> last = fromIso8601(text);
        g_free(text);
        g_object_unref(settings);
        g_settings_schema_unref(schema);
        return last;
    }

    bool isRunning() const override { return isInstalled() && backupRuns(); }

    QString applicationEntry() const override
    {
        GDesktopAppInfo *info = g_desktop_app_info_new(desktopEntryId);
        if (!info)
            return {};
        const char *file = g_desktop_app_info_get_filename(info);
        const QString path = file ? QFile::decodeName(file) : QString();
        g_object_unref(info);
        return path;
    }
};

} // namespace

std::unique_ptr<Backups> Backups::createDefault()
{
    return std::make_unique<DejaDupBackups>();
}
