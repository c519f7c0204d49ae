#include "platform/linux/processscanner.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An environment block larger than this is read no further (the kernel's own limit on the
// arguments and environment of a program is of this order).
constexpr std::size_t maxFileSize = 4 * 1024 * 1024;

// A known process's executable is looked at again 1, 2, 4, ... scans after it was first seen,
// then every this many scans: a program that runs another one in its place (a launcher script,
// the AppImage runtime) is noticed soon after, and a steady scan reads almost nothing.
constexpr std::uint64_t maxCheckEvery = 64;
constexpr std::uint64_t never = std::numeric_limits<std::uint64_t>::max();

std::optional<pid_t> pidOf(const char *name)
{
    if (*name < '1' || *name > '9')
        return std::nullopt;
    pid_t pid = 0;
    for (const char *c = name; *c; ++c) {
        if (*c < '0' || *c > '9' || pid > 99999999)
            return std::nullopt;
        pid = pid * 10 + (*c - '0');
    }
    return pid;
}

// "\x2d" and the like, as systemd escapes unit names, back to their characters.
QString unescapeUnit(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    const QByteArray bytes = text.toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\\' && i + 3 < bytes.size() && bytes[i + 1] == 'x') {
            bool ok = false;
            const int value = bytes.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(bytes[i]);
    }
    return QString::fromUtf8(out);
}

// Calls `part` with each piece of `text` between the separators, until it returns false.
template <typename Function>
void forEachPart(QByteArrayView text, char separator, Function part)
{
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(separator, start);
        if (end < 0)
            end = text.size();
        if (!part(text.sliced(start, end - start)))
            return;
        start = end + 1;
    }
}

QString desktopFileIdOf(const QString &path)
{
    QString name = path.sliced(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.endsWith(QLatin1String(".desktop")))
        name.chop(int(sizeof(".desktop") - 1));
    return name;
}

} // namespace

namespace ProcessInfo {

QString applicationIdOfUnit(QStringView unit)
{
    const QLatin1String prefix("app-");
    if (!unit.startsWith(prefix))
        return {};
    QStringView rest = unit.sliced(prefix.size());
    if (rest.endsWith(QLatin1String(".service"))) {
        rest.chop(int(sizeof(".service") - 1));
        if (const qsizetype at = rest.indexOf(QLatin1Char('@')); at >= 0)
            rest = rest.first(at);
    } else if (rest.endsWith(QLatin1String(".scope"))) {
        rest.chop(int(sizeof(".scope") - 1));
        // The random part after the last dash keeps instances apart.
        const qsizetype dash = rest.lastIndexOf(QLatin1Char('-'));
        if (dash < 0)
            return {};
        rest = rest.first(dash);
    } else {
        return {};
    }
    // A dash inside the id is escaped, so what follows the last dash is the id and what comes
    // before it names the launcher.
    const QStringView id = rest.sliced(rest.lastIndexOf(QLatin1Char('-')) + 1);
    return unescapeUnit(id);
}

QString applicationIdOfCgroup(QByteArrayView cgroup)
{
    QString id;
    forEachPart(cgroup, '\n', [&](QByteArrayView line) {
        // "hierarchy:controllers:path"
        const qsizetype first = line.indexOf(':');
        const qsizetype second = first < 0 ? -1 : line.indexOf(':', first + 1);
        if (second < 0)
            return true;
        const QString path = QString::fromUtf8(line.sliced(second + 1));
        const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (auto part = parts.crbegin(); part != parts.crend(); ++part) {
            id = applicationIdOfUnit(*part);
            if (!id.isEmpty())
                return false;
        }
        return true;
    });
    return id;
}

Environment environmentOf(QByteArrayView block, pid_t pid)
{
    static const QByteArrayView desktopFile("GIO_LAUNCHED_DESKTOP_FILE=");
    static const QByteArrayView desktopFilePid("GIO_LAUNCHED_DESKTOP_FILE_PID=");
    static const QByteArrayView appImage("APPIMAGE=");

    QByteArrayView launchedFile;
    std::optional<QByteArrayView> launchedPid;
    Environment result;
    forEachPart(block, '\0', [&](QByteArrayView entry) {
        if (entry.startsWith(desktopFile))
            launchedFile = entry.sliced(desktopFile.size());
        else if (entry.startsWith(desktopFilePid))
            launchedPid = entry.sliced(desktopFilePid.size());
        else if (entry.startsWith(appImage) && entry.size() > appImage.size()
                 && entry[appImage.size()] == '/')
            result.appImage =
                QDir::cleanPath(QFile::decodeName(entry.sliced(appImage.size()).toByteArray()));
        return true;
    });
    const QString launchedId = launchedFile.isEmpty()
                                   ? QString()
                                   : desktopFileIdOf(QFile::decodeName(launchedFile.toByteArray()));
    if (!launchedId.isEmpty()
        && (!launchedPid || launchedPid->toByteArray() == QByteArray::number(pid))) {
        result.desktopFileId = launchedId;
    } else if (launchedPid) {
        result.isEntryLaunch = true;
        result.launchIdentifier = launchedId;
    }
    return result;
}

QString executableOf(QByteArrayView link)
{
    static const QByteArrayView deleted(" (deleted)");
    if (link.endsWith(deleted))
        link.chop(deleted.size());
    return QFile::decodeName(link.toByteArray());
}

std::optional<ScriptLine> scriptLineOf(QByteArrayView line)
{
    if (!line.startsWith("#!"))
        return std::nullopt;
    line = line.sliced(2);
    if (const qsizetype end = line.indexOf('\n'); end >= 0)
        line = line.first(end);
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!line.isEmpty() && isBlank(line.front()))
        line = line.sliced(1);
    while (!line.isEmpty() && (isBlank(line.back()) || line.back() == '\r'))
        line.chop(1);
    qsizetype end = 0;
    while (end < line.size() && !isBlank(line[end]))
        ++end;
    if (end == 0)
        return std::nullopt;
    ScriptLine script;
    script.interpreter = line.first(end).toByteArray();
    line = line.sliced(end);
    while (!line.isEmpty() && isBlank(line.front()))
        line = line.sliced(1);
    script.option = line.toByteArray();
    return script;
}

} // namespace ProcessInfo

ProcessScanner::ProcessScanner()
    : m_proc(opendir("/proc"))
    , m_uid(getuid())
{
}

ProcessScanner::~ProcessScanner()
{
    if (m_proc)
        closedir(m_proc);
}

ProcessChanges ProcessScanner::scan()
{
    ProcessChanges changes;
    if (!m_proc)
        return changes;
    ++m_generation;
    rewinddir(m_proc);
    while (const dirent *entry = readdir(m_proc)) {
        const std::optional<pid_t> pid = pidOf(entry->d_name);
        if (!pid)
            continue;
        ino_t inode = entry->d_ino;
        if (inode <= 1) {
            // The listing could not tell the folder's inode.
            struct stat info;
            if (fstatat(dirfd(m_proc), entry->d_name, &info, 0) != 0)
                continue;
            inode = info.st_ino;
        }
        auto found = m_processes.find(*pid);
        if (found != m_processes.end() && found->second.inode == inode) {
            Process &process = found->second;
            process.seen = m_generation;
            if (m_generation >= process.nextCheck)
                recheck(*pid, entry->d_name, process, changes);
            continue;
        }
        if (found != m_processes.end() && found->second.isApplication)
            changes.terminated.append(found->second.app);
        Process process;
        process.inode = inode;
        process.seen = m_generation;
        process.nextCheck = m_generation + 1;
        // A process that is gone again by the next scan (a compiler, a shell's helper) is
        // never read; the first scan reads everything, as there is nothing to wait for.
        if (m_generation == 1) {
            process.isApplication = read(*pid, entry->d_name, process);
            process.isRead = true;
            if (process.isApplication)
                changes.launched.append(process.app);
            schedule(process);
        }
        m_processes.insert_or_assign(*pid, std::move(process));
    }
    for (auto it = m_processes.begin(); it != m_processes.end();) {
        if (it->second.seen == m_generation) {
            ++it;
            continue;
        }
        if (it->second.isApplication)
            changes.terminated.append(it->second.app);
        it = m_processes.erase(it);
    }
    return changes;
}

void ProcessScanner::recheck(pid_t pid, const char *name, Process &process, ProcessChanges &changes)
{
    if (process.isRead && executable(name) == process.executable) {
        schedule(process);
        return;
    }
    // Not read yet, or it ran another program, became a zombie or changed its user.
    Process now;
    const bool isApplication = read(pid, name, now);
    process.executable = now.executable;
    const bool changed = isApplication != process.isApplication || now.app != process.app;
    if (changed && process.isApplication)
        changes.terminated.append(process.app);
    if (changed && isApplication)
        changes.launched.append(now.app);
    process.isRead = true;
    process.isApplication = isApplication;
    process.app = now.app;
    schedule(process);
}

void ProcessScanner::schedule(Process &process) const
{
    // What is no application of ours stays so: other users' processes, kernel threads, zombies.
    if (!process.isApplication) {
        process.nextCheck = never;
        return;
    }
    process.nextCheck = m_generation + process.checkEvery;
    process.checkEvery = std::min(process.checkEvery * 2, maxCheckEvery);
}

QList<RunningApplication> ProcessScanner::applications() const
{
    QList<RunningApplication> apps;
    for (const auto &[pid, process] : m_processes) {
        if (process.isApplication)
            apps.append(process.app);
    }
    return apps;
}

std::string ProcessScanner::executable(const char *name) const
{
    char path[32];
    std::snprintf(path, sizeof path, "%s/exe", name);
    char link[4096];
    const ssize_t length = readlinkat(dirfd(m_proc), path, link, sizeof link);
    // Kernel threads and zombies have none.
    if (length <= 0 || std::size_t(length) >= sizeof link)
        return {};
    return std::string(link, std::size_t(length));
}

bool ProcessScanner::read(pid_t pid, const char *name, Process &process)
{
    struct stat info;
    if (fstatat(dirfd(m_proc), name, &info, 0) != 0 || info.st_uid != m_uid)
        return false;
    process.executable = executable(name);
    if (process.executable.empty())
        return false;

    RunningApplication &app = process.app;
    app = {};
    app.processId = pid;
    char path[32];
    std::snprintf(path, sizeof path, "%s/environ", name);
    bool complete = readFile(path) && !m_text.empty();
    const ProcessInfo::Environment environment = ProcessInfo::environmentOf(m_text, pid);
    app.bundleIdentifier = environment.desktopFileId;
    app.bundlePath = environment.appImage;
    const QString executable = ProcessInfo::executableOf(process.executable);
    if (app.bundlePath.isEmpty())
        app.bundlePath = executable;

    std::snprintf(path, sizeof path, "%s/cmdline", name);
    QList<QByteArray> argv;
    if (readFile(path) && !m_text.empty()) {
        forEachPart(m_text, '\0', [&](QByteArrayView word) {
            argv.append(word.toByteArray());
            return true;
        });
    } else {
        complete = false;
    }
    app.scriptPath = scriptOf(name, argv, executable);
    // In the middle of an exec the new program is there before its environment and its
    // arguments are: read it in full again at the next look.
    if (!complete)
        process.executable.clear();

    if (app.bundleIdentifier.isEmpty()) {
        std::snprintf(path, sizeof path, "%s/cgroup", name);
        if (readFile(path))
            app.bundleIdentifier = ProcessInfo::applicationIdOfCgroup(m_text);
    }
    // Only a process without an identifier of its own is matched by its arguments.
    if (environment.isEntryLaunch && app.bundleIdentifier.isEmpty()) {
        app.isEntryLaunch = true;
        app.launchIdentifier = environment.launchIdentifier;
        for (qsizetype i = 1; i < argv.size(); ++i)
            app.arguments.append(QFile::decodeName(argv.at(i)));
    }
    return true;
}

QString ProcessScanner::scriptOf(const char *name, const QList<QByteArray> &argv,
                                 const QString &executable) const
{
    // "#!/bin/sh -e" starts "/bin/sh -e SCRIPT ARGUMENTS...": the script follows the program,
    // or the one option that the script's first line may give it.
    if (argv.size() < 2)
        return {};
    const qsizetype at = argv.at(1).startsWith('-') ? 2 : 1;
    if (argv.size() <= at || argv.at(at).isEmpty())
        return {};
    const QByteArray &given = argv.at(at);
    // A relative path is relative to the folder the process was started in, as far as it has
    // not moved since.
    const QByteArray file =
        given.startsWith('/') ? given : "/proc/" + QByteArray(name) + "/cwd/" + given;
    // Only a regular file is opened, never waiting (a fifo, a device).
    struct stat info;
    if (stat(file.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    const int fd = open(file.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    // As much of the first line as the kernel itself reads.
    char head[256];
    ssize_t got = -1;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        do
            got = ::read(fd, head, sizeof head);
        while (got < 0 && errno == EINTR);
    }
    close(fd);
    if (got <= 0)
        return {};
    const std::optional<ProcessInfo::ScriptLine> line =
        ProcessInfo::scriptLineOf(QByteArrayView(head, got));
    if (!line)
        return {};
    bool runsIt = false;
    if (line->interpreter == "/usr/bin/env" || line->interpreter == "/bin/env") {
        // "#!/usr/bin/env sh": env runs the program it looks up under the name given.
        runsIt = at == 1 && !line->option.isEmpty() && argv.at(0) == line->option;
    } else {
        char interpreter[PATH_MAX];
        runsIt = realpath(line->interpreter.constData(), interpreter)
                 && QFile::decodeName(interpreter) == executable;
    }
    char script[PATH_MAX];
    if (!runsIt || !realpath(file.constData(), script))
        return {};
    return QFile::decodeName(script);
}

bool ProcessScanner::readFile(const char *name)
{
    m_text.clear();
    const int fd = openat(dirfd(m_proc), name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char chunk[16384];
    bool ok = true;
    while (m_text.size() < maxFileSize) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            ok = false;
        if (got <= 0)
            break;
        m_text.append(chunk, std::size_t(got));
    }
    close(fd);
    return ok;
}
