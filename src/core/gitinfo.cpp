#include "core/gitinfo.h"

#include "common/decimaltext.h"
#include "common/pathtext.h"
#include "common/programrun.h"
#include "common/utf8text.h"
#include "platform/gitreader.h"
#include "platform/userpaths.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTextBoundaryFinder>

#include <atomic>

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace GitInfo {
namespace {

// ".git" files and HEAD hold one line; anything this large is not one of them.
constexpr qint64 smallFileLimit = 64 * 1024;

// The whole regular file at `path` as UTF-8 text; nothing when it cannot be read, is no
// regular file (a FIFO would block), is larger than smallFileLimit or is not UTF-8.
std::optional<QString> readSmallText(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    struct stat info;
    bool complete = false;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= smallFileLimit) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0 && bytes.size() + n <= smallFileLimit) {
                bytes.append(buffer, n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            complete = n == 0;
            break;
        }
    }
    ::close(fd);
    if (!complete)
        return std::nullopt;
    return Utf8Text::decode(bytes);
}

// `path` made absolute (against the current folder), with "." and ".." components and
// doubled or trailing slashes removed; ".." at the root stays at the root.
QString standardised(const QString &path)
{
    QString clean = QDir::cleanPath(
        PathText::isAbsolute(path) ? path : QDir::currentPath() + QLatin1Char('/') + path);
    while (clean.startsWith(QLatin1String("/../")))
        clean.remove(0, 3);
    if (clean == QLatin1String("/.."))
        clean = QStringLiteral("/");
    return clean;
}

// At most the first `count` characters (user-perceived ones) of `text`.
QString firstCharacters(const QString &text, int count)
{
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count && end < text.size(); ++i) {
        end = boundaries.toNextBoundary();
        if (end < 0)
            return text;
    }
    return text.left(end);
}

// Whether git may be used on this system, asked once per process; a caller that comes while
// the check runs waits for its answer.
bool gitAvailable()
{
    static const bool available = [] {
        const QStringList check = GitReader::shared().availabilityCheck();
        if (check.isEmpty())
            return false;
        ProgramRun::Options options;
        options.captureOutput = false;
        options.bound = availabilityTimeout;
        return ProgramRun::run(check.first(), check.mid(1), options).succeeded();
    }();
    return available;
}

// One read of a working tree's status, on a thread of its own.
struct Read
{
    std::condition_variable finished;
    bool done = false;
    bool leftBehind = false;
    std::optional<QByteArray> listing;
};

// Guards every Read and the folders left behind. Left to the end of the process, as reads may
// outlive everything else.
std::mutex &readsMutex()
{
    static auto *mutex = new std::mutex;
    return *mutex;
}

// The folders whose read was left behind at its bound and still goes on, with how many such
// reads each has.
QHash<QString, int> &leftBehind()
{
    static auto *folders = new QHash<QString, int>;
    return *folders;
}

// The status listing of `folder`, or nothing when it has not been read within `bound`. A read
// that takes longer is left to go on to its end on its own thread and its listing is dropped;
// until it has ended, the folder gives nothing at once, so a repository that never answers (a
// FIFO where a file should be, a file system that hangs) holds one thread, not one per refresh.
std::optional<QByteArray> boundedListing(const QString &folder, std::chrono::milliseconds bound)
{
    {
        const std::lock_guard lock(readsMutex());
        if (leftBehind().contains(folder))
            return std::nullopt;
    }
    const auto read = std::make_shared<Read>();
    const GitReader &reader = GitReader::shared();
    try {
        std::thread([read, folder, &reader] {
            std::optional<QByteArray> listing = reader.statusListing(folder);
            const std::lock_guard lock(readsMutex());
            read->listing = std::move(listing);
            read->done = true;
            if (read->leftBehind && --leftBehind()[folder] <= 0)
                leftBehind().remove(folder);
            read->finished.notify_all();
        }).detach();
    } catch (const std::system_error &) {
        return std::nullopt;
    }
    std::unique_lock lock(readsMutex());
    if (!read->finished.wait_for(lock, bound, [&] { return read->done; })) {
        read->leftBehind = true;
        ++leftBehind()[folder];
        return std::nullopt;
    }
    return std::move(read->listing);
}

} // namespace

QString folder(const LaunchItem &item)
{
    switch (item.kind) {
    case LaunchKind::Terminal: return item.workingDirectory;
    case LaunchKind::File: return item.filePath;
    case LaunchKind::Application: return {};
    }
    return {};
}

namespace {

std::atomic<qint64> lookups{0};

} // namespace

qint64 folderLookups()
{
    return lookups.load();
}

std::optional<QString> gitDir(const QString &folder)
{
    return GitDirFinder().find(folder).gitDir;
}

GitDirFinder::~GitDirFinder()
{
    for (const int fd : std::as_const(m_folders)) {
        if (fd >= 0)
            ::close(fd);
    }
}

int GitDirFinder::statBelow(const QByteArray &path, const QByteArray &rest, struct stat *info)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash <= 0 || slash == path.size() - 1)
        return ::stat((path == "/" && !rest.isEmpty() ? rest : path + rest).constData(), info);
    // The folder above is walked down to once: folders that share it, as entries do, are each
    // one short look from there.
    const QByteArray above = path.first(slash);
    auto fd = m_folders.constFind(above);
    if (fd == m_folders.cend()) {
        // Only a few are kept open at a time.
        if (m_folders.size() >= 64) {
            for (const int open : std::as_const(m_folders)) {
                if (open >= 0)
                    ::close(open);
            }
            m_folders.clear();
        }
        fd = m_folders.insert(above, ::open(above.constData(),
                                            O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    if (*fd < 0)
        return ::stat((path + rest).constData(), info);
    return ::fstatat(*fd, (path.sliced(slash + 1) + rest).constData(), info, 0);
}

GitDirFinder::Found GitDirFinder::find(const QString &folder)
{
    Found found;
    if (folder.isEmpty())
        return found;
    ++lookups;
    found.path = standardised(UserPaths::expandTilde(folder));
    QByteArray current = QFile::encodeName(found.path);
    // A folder seen in this pass (looked up itself, or above one that was) is a directory.
    if (const auto known = m_found.constFind(current); known != m_found.cend()) {
        found.isDirectory = true;
        found.gitDir = *known;
        return found;
    }
    struct stat info;
    if (statBelow(current, {}, &info) != 0 || !S_ISDIR(info.st_mode))
        return found;
    found.isDirectory = true;
    // The folders walked through: each has the answer of the first one.
    QList<QByteArray> walked;
    // By value: the answer may be one of m_found's own, which the inserts below can move.
    const auto answer = [&](std::optional<QString> dir) {
        for (const QByteArray &path : std::as_const(walked))
            m_found.insert(path, dir);
        found.gitDir = dir;
        return found;
    };
    for (;;) {
        if (const auto known = m_found.constFind(current); known != m_found.cend())
            return answer(*known);
        walked.append(current);
        const QByteArray dotGit =
            current == "/" ? QByteArray("/.git") : current + QByteArrayLiteral("/.git");
        if (statBelow(current, QByteArrayLiteral("/.git"), &info) == 0) {
            if (S_ISDIR(info.st_mode))
                return answer(QFile::decodeName(dotGit));
            // A ".git" file (a linked worktree, a submodule) names the git directory; one that
            // cannot be used ends the search here.
            const std::optional<QString> text = readSmallText(dotGit);
            if (!text || !text->startsWith(QLatin1String("gitdir:")))
                return answer(std::nullopt);
            const QString target = text->sliced(7).trimmed();
            if (PathText::isAbsolute(target))
                return answer(standardised(target));
            return answer(standardised(QFile::decodeName(current) + QLatin1Char('/') + target));
        }
        const qsizetype slash = current.lastIndexOf('/');
        const QByteArray parent = slash <= 0 ? QByteArray("/") : current.left(slash);
        if (parent == current)
            return answer(std::nullopt);
        current = parent;
    }
}

std::optional<QString> branch(const QString &folder)
{
    const std::optional<QString> dir = gitDir(folder);
    if (!dir)
        return std::nullopt;
    return branchAt(*dir);
}

std::optional<QString> branchAt(const QString &gitDir)
{
    const std::optional<QString> head =
        readSmallText(QFile::encodeName(gitDir + QStringLiteral("/HEAD")));
    if (!head)
        return std::nullopt;
    const QString text = head->trimmed();
    if (text.startsWith(QLatin1String("ref: refs/heads/")))
        return text.sliced(16);
    if (text.startsWith(QLatin1String("ref: ")))
        return text.sliced(5);
    if (!text.isEmpty())
        return QLatin1Char('@') + firstCharacters(text, 7);
    return std::nullopt;
}

std::optional<GitStatus> status(const QString &folder, std::chrono::milliseconds timeout)
{
    if (folder.isEmpty() || !gitAvailable())
        return std::nullopt;
    const std::optional<QByteArray> listing =
        boundedListing(UserPaths::expandTilde(folder), timeout);
    if (!listing)
        return std::nullopt;
    const std::optional<QString> text = Utf8Text::decode(*listing);
    if (!text)
        return std::nullopt;
    return parse(*text);
}

GitStatus parse(const QString &text)
{
    GitStatus status;
    for (QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u"# branch.ab ")) {
            for (QStringView piece : line.split(u' ', Qt::SkipEmptyParts)) {
                if (piece.startsWith(u'+')) {
                    if (const auto count = DecimalText::toInt64(piece.sliced(1)))
                        status.ahead = *count;
                } else if (piece.startsWith(u'-')) {
                    if (const auto count = DecimalText::toInt64(piece.sliced(1)))
                        status.behind = *count;
                }
            }
            continue;
        }
        if (line.startsWith(u'#'))
            continue;
        ++status.changes;
    }
    return status;
}

} // namespace GitInfo

std::optional<QString> LaunchItem::branch() const
{
    const QString folder = GitInfo::folder(*this);
    if (folder.isEmpty())
        return std::nullopt;
    return GitInfo::branch(folder);
}
