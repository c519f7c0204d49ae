#include "core/gitinfo.h"

#include "common/decimaltext.h"
#include "common/pathtext.h"
#include "common/programrun.h"
#include "common/utf8text.h"
#include "platform/folderchanges.h"
#include "platform/gitreader.h"
#include "platform/userpaths.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTextBoundaryFinder>
#include <QVarLengthArray>

#include <atomic>

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <deque>
#include <limits>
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

// The whole regular file open as `fd` (closed here) as UTF-8 text; nothing when it cannot be
// read, is no regular file (a FIFO would block), is larger than smallFileLimit or is not UTF-8.
std::optional<QString> readSmallText(int fd)
{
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

// The same for the file at `path`.
std::optional<QString> readSmallText(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    return readSmallText(fd);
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
std::atomic<qint64> looks{0};

} // namespace

qint64 folderLookups()
{
    return lookups.load();
}

qint64 fileSystemLooks()
{
    return looks.load();
}

std::optional<QString> gitDir(const QString &folder)
{
    return GitDirFinder().find(folder).gitDir;
}

// What a kept finder keeps: a tree of the folders it looked in, by name below "/", where each
// name holds what a look at it found (a folder, a link and the folder it leads to, something
// else, nothing) and each folder what its ".git" is, each with the pass up to which it holds:
// for ever (until a change in a watched folder drops it) when the folder it was looked up in is
// watched, else this pass only. The tree holds real paths: a link's name leads to the node of
// the folder the link resolves to, so the answer for a path is the walk from "/" down its names.
struct GitDirFinder::Kept
{
    static constexpr quint32 untilChanged = std::numeric_limits<quint32>::max();
    // As many links as the system follows in one path.
    static constexpr int maxFollows = 40;

    enum class Kind : quint8 { Missing, Other, Directory, Link };
    enum class Git : quint8 { None, Directory, File, Unusable };

    struct Node
    {
        Node *parent = nullptr;
        Node *firstChild = nullptr;
        Node *nextSibling = nullptr;
        QByteArray name;
        // Link: the folder it leads to (nothing: it leads to no folder).
        Node *target = nullptr;
        int watch = -1;
        // The pass up to which `kind` (and `target`), and `git`, hold; 0: unknown.
        quint32 kindUntil = 0;
        quint32 gitUntil = 0;
        // The pass in which watching the folder failed.
        quint32 watchFailed = 0;
        // Link: the links followed to reach `target`, itself included.
        quint8 follows = 0;
        Kind kind = Kind::Missing;
        Git git = Git::None;
        // A link's resolution looked this name up (or went up from this folder).
        bool onLinkPath = false;
        // Link: it is in the list of links.
        bool listed = false;
    };

    struct ChildKey
    {
        const Node *parent;
        QByteArray name;
        bool operator==(const ChildKey &other) const
        {
            return parent == other.parent && name == other.name;
        }
    };
    friend size_t qHash(const ChildKey &key, size_t seed = 0)
    {
        return qHashMulti(seed, key.parent, key.name);
    }

    // One look: the pass up to which what it used holds, the links it followed, and whether it
    // met something this tree does not model (then the folder is looked at the plain way).
    struct Walk
    {
        quint32 until = untilChanged;
        int follows = 0;
        bool unsure = false;
    };

    struct Answer
    {
        Found found;
        quint64 epoch = 0;
        quint32 until = 0;
        quint32 used = 0;
    };

    explicit Kept(int limit)
        : watchLimit(limit)
        , mounts(MountTableChanges::create())
    {
        dropAll();
    }

    ~Kept() { closeFolders(); }

    void closeFolders()
    {
        for (const int fd : std::as_const(open)) {
            if (fd >= 0)
                ::close(fd);
        }
        open.clear();
    }

    // Forgets everything, the watches included.
    void dropAll()
    {
        watchers.clear();
        watches.reset();
        watches = FolderChangeSet::create(watchLimit);
        children.clear();
        links.clear();
        closeFolders();
        nodes.clear();
        nodes.emplace_back();
        root = &nodes.back();
        root->kind = Kind::Directory;
        root->kindUntil = untilChanged;
        answers.clear();
        ++epoch;
    }

    Node *childOf(Node *dir, QByteArrayView name, bool make)
    {
        const QByteArray key = QByteArray::fromRawData(name.data(), name.size());
        if (const auto known = children.constFind({dir, key}); known != children.cend())
            return *known;
        if (!make)
            return nullptr;
        Node &child = nodes.emplace_back();
        child.parent = dir;
        child.name = name.toByteArray();
        child.nextSibling = dir->firstChild;
        dir->firstChild = &child;
        children.insert({dir, child.name}, &child);
        return &child;
    }

    static QByteArray pathOf(const Node *node)
    {
        if (!node->parent)
            return QByteArrayLiteral("/");
        QVarLengthArray<const Node *, 32> chain;
        qsizetype size = 0;
        for (; node->parent; node = node->parent) {
            chain.append(node);
            size += node->name.size() + 1;
        }
        QByteArray path;
        path.reserve(size);
        for (auto it = chain.crbegin(); it != chain.crend(); ++it) {
            path += '/';
            path += (*it)->name;
        }
        return path;
    }

    // The pass up to which looks in `dir` hold as far as its watch goes: for ever once it is
    // watched. The watch comes before the look, so that a change after the look is reported.
    quint32 watched(Node *dir)
    {
        if (dir->watch >= 0)
            return untilChanged;
        if (!watches || watchesExhausted || dir->watchFailed == pass)
            return pass;
        bool limitReached = false;
        const int handle = watches->add(pathOf(dir), &limitReached);
        if (handle < 0) {
            dir->watchFailed = pass;
            watchesExhausted = limitReached;
            return pass;
        }
        dir->watch = handle;
        watchers.insert(handle, dir);
        return untilChanged;
    }

    // The folder `dir` open for looks in it during this pass; -1 when it cannot be opened.
    int folder(const Node *dir)
    {
        if (const auto known = open.constFind(dir); known != open.cend())
            return *known;
        // Only a few are kept open at a time.
        if (open.size() >= 64)
            closeFolders();
        const int fd = ::open(pathOf(dir).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        open.insert(dir, fd);
        return fd;
    }

    void set(Node *node, Kind kind, quint32 until)
    {
        node->kind = kind;
        node->kindUntil = until;
    }

    // Looks at the name of `child` in `dir`: what it is, and for a link where it leads.
    void examine(Node *dir, Node *child, Walk &walk, int depth)
    {
        child->kindUntil = 0;
        child->target = nullptr;
        quint32 until = std::min(dir->kindUntil, watched(dir));
        const int fd = folder(dir);
        if (fd < 0 || depth > maxFollows) {
            walk.unsure = true;
            return;
        }
        ++looks;
        struct stat info;
        if (::fstatat(fd, child->name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            // What else can fail may not fail at the next look.
            if (errno != ENOENT && errno != ENOTDIR && errno != EACCES)
                until = pass;
            return set(child, Kind::Missing, until);
        }
        if (S_ISDIR(info.st_mode))
            return set(child, Kind::Directory, until);
        if (!S_ISLNK(info.st_mode))
            return set(child, Kind::Other, until);
        char text[PATH_MAX];
        const ssize_t length = ::readlinkat(fd, child->name.constData(), text, sizeof text);
        if (length <= 0 || length >= qsizetype(sizeof text)) {
            walk.unsure = true;
            return;
        }
        // The link is followed as the system follows it: from the folder it lies in, ".." to
        // the real parent.
        Walk inner;
        Node *at = text[0] == '/' ? root : dir;
        const QByteArrayView path(text, length);
        for (qsizetype start = 0; at && start < length;) {
            qsizetype end = path.indexOf('/', start);
            if (end < 0)
                end = length;
            const QByteArrayView name = path.sliced(start, end - start);
            start = end + 1;
            if (name.isEmpty() || name == ".")
                continue;
            if (name == "..") {
                at->onLinkPath = true;
                if (at->parent)
                    at = at->parent;
                continue;
            }
            at = lookup(at, name, inner, true, depth + 1);
            if (inner.unsure) {
                walk.unsure = true;
                return;
            }
        }
        if (inner.follows + 1 > maxFollows) {
            walk.unsure = true;
            return;
        }
        child->target = at;
        child->follows = quint8(inner.follows + 1);
        if (!std::exchange(child->listed, true))
            links.push_back(child);
        set(child, Kind::Link, std::min(until, inner.until));
    }

    // The folder that the name `name` in `dir` leads to (a link followed); nothing when it
    // leads to no folder.
    Node *lookup(Node *dir, QByteArrayView name, Walk &walk, bool forLink, int depth)
    {
        Node *child = childOf(dir, name, true);
        if (forLink)
            child->onLinkPath = true;
        if (child->kindUntil < pass) {
            examine(dir, child, walk, depth);
            if (walk.unsure)
                return nullptr;
        }
        walk.until = std::min(walk.until, child->kindUntil);
        switch (child->kind) {
        case Kind::Directory: return child;
        case Kind::Link: walk.follows += child->follows; return child->target;
        case Kind::Missing:
        case Kind::Other: return nullptr;
        }
        return nullptr;
    }

    // Looks at the ".git" of the folder `dir`.
    void examineGit(Node *dir, Walk &walk)
    {
        dir->gitUntil = 0;
        gitTexts.remove(dir);
        quint32 until = std::min(dir->kindUntil, watched(dir));
        // Looked up from the folder above, which its neighbours share, rather than opening each
        // folder itself.
        const int fd = folder(dir->parent ? dir->parent : dir);
        if (fd < 0) {
            walk.unsure = true;
            return;
        }
        const QByteArray name = dir->parent ? dir->name + "/.git" : QByteArray(".git");
        ++looks;
        struct stat info;
        const auto set = [&](Git git) {
            dir->git = git;
            dir->gitUntil = until;
        };
        if (::fstatat(fd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT && errno != ENOTDIR && errno != EACCES)
                until = pass;
            return set(Git::None);
        }
        if (S_ISLNK(info.st_mode)) {
            // Where it leads is not watched.
            until = pass;
            if (::fstatat(fd, name.constData(), &info, 0) != 0)
                return set(Git::None);
        }
        if (S_ISDIR(info.st_mode))
            return set(Git::Directory);
        // A file with other names may be written through one of them.
        if (info.st_nlink > 1)
            until = pass;
        const int file =
            ::openat(fd, name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        const std::optional<QString> text = file < 0 ? std::nullopt : readSmallText(file);
        if (!text || !text->startsWith(QLatin1String("gitdir:")))
            return set(Git::Unusable);
        gitTexts.insert(dir, text->sliced(7).trimmed());
        set(Git::File);
    }

    // The answer for the folder `path` (absolute, "." and ".." removed), `encoded`.
    Found answer(const QString &path, const QByteArray &encoded, Walk &walk)
    {
        Found found;
        found.path = path;
        // The folder each prefix of the path leads to, with the prefix's end.
        QVarLengthArray<std::pair<Node *, qsizetype>, 32> prefixes;
        Node *at = root;
        prefixes.append({root, 1});
        for (qsizetype start = 1; start < encoded.size();) {
            qsizetype end = encoded.indexOf('/', start);
            if (end < 0)
                end = encoded.size();
            at = lookup(at, QByteArrayView(encoded).sliced(start, end - start), walk, false, 0);
            if (walk.unsure || !at)
                return found;
            prefixes.append({at, end});
            start = end + 1;
        }
        if (walk.follows > maxFollows) {
            walk.unsure = true;
            return found;
        }
        found.isDirectory = true;
        for (auto it = prefixes.crbegin(); it != prefixes.crend(); ++it) {
            Node *dir = it->first;
            if (dir->gitUntil < pass) {
                examineGit(dir, walk);
                if (walk.unsure)
                    return found;
            }
            walk.until = std::min(walk.until, dir->gitUntil);
            const QByteArray current = encoded.first(it->second);
            switch (dir->git) {
            case Git::None: continue;
            case Git::Directory:
                found.gitDir = QFile::decodeName(current == "/" ? QByteArray("/.git")
                                                                : current + "/.git");
                return found;
            case Git::File: {
                const QString target = gitTexts.value(dir);
                if (PathText::isAbsolute(target))
                    found.gitDir = standardised(target);
                else
                    found.gitDir = standardised(QFile::decodeName(current) + QLatin1Char('/')
                                                + target);
                return found;
            }
            case Git::Unusable: return found;
            }
        }
        return found;
    }

    // Drops what `node` and everything below it hold, and what every link holds when one was
    // resolved through it.
    void reset(Node *node)
    {
        if (node == root) {
            dropWanted = true;
            return;
        }
        bool throughLink = false;
        QVarLengthArray<Node *, 64> pending{node};
        while (!pending.isEmpty()) {
            Node *n = pending.back();
            pending.pop_back();
            if (n->kindUntil || n->gitUntil)
                ++epoch;
            n->kindUntil = 0;
            n->gitUntil = 0;
            n->target = nullptr;
            throughLink = throughLink || n->onLinkPath;
            n->onLinkPath = false;
            unwatch(n);
            for (Node *child = n->firstChild; child; child = child->nextSibling)
                pending.append(child);
        }
        if (throughLink) {
            for (Node *link : std::exchange(links, {})) {
                link->listed = false;
                reset(link);
            }
        }
    }

    void unwatch(Node *node)
    {
        if (node->watch < 0)
            return;
        watchers.remove(node->watch, node);
        if (!watchers.contains(node->watch) && watches)
            watches->remove(node->watch);
        node->watch = -1;
    }

    void take(const FolderChangeSet::Event &event)
    {
        using EventKind = FolderChangeSet::Kind;
        const QList<Node *> folders = watchers.values(event.folder);
        for (Node *dir : folders) {
            if (dropWanted)
                return;
            switch (event.kind) {
            case EventKind::FolderGone:
            case EventKind::FolderAttributes: reset(dir); continue;
            case EventKind::Written:
                // Only a ".git" file's contents are read.
                if (event.name == ".git" && dir->gitUntil) {
                    dir->gitUntil = 0;
                    ++epoch;
                }
                continue;
            case EventKind::Created:
            case EventKind::Attributes:
            case EventKind::Removed:
            case EventKind::MovedOut:
            case EventKind::MovedIn:
                if (event.name == ".git" && dir->gitUntil) {
                    dir->gitUntil = 0;
                    ++epoch;
                }
                // Names nothing was looked up by do not matter.
                if (Node *child = childOf(dir, QByteArrayView(event.name), false))
                    reset(child);
                continue;
            }
        }
    }

    void newPass()
    {
        ++pass;
        closeFolders();
        watchesExhausted = false;
        // Nothing tells of mounts unless the table is watched.
        if (!mounts || mounts->changed())
            dropAll();
        if (watches) {
            bool complete = true;
            const QList<FolderChangeSet::Event> events = watches->take(&complete);
            for (const FolderChangeSet::Event &event : events) {
                if (!complete || dropWanted)
                    break;
                take(event);
            }
            if (!complete || std::exchange(dropWanted, false))
                dropAll();
        }
        // Paths given with "~" or relative to the working folder stand for others now.
        const QString home = UserPaths::expandTilde(QStringLiteral("~"));
        const QString working = QDir::currentPath();
        if (home != lastHome || working != lastWorking) {
            answers.clear();
            lastHome = home;
            lastWorking = working;
        }
        // Folders no longer asked about are forgotten after a while.
        if (answers.size() > 2 * askedLastPass + 1024) {
            answers.removeIf([this](const auto &answer) { return answer.value().used + 1 < pass; });
            if (qsizetype(nodes.size()) > 16 * answers.size() + 4096)
                dropAll();
        }
        askedLastPass = 0;
    }

    int watchLimit;
    std::unique_ptr<MountTableChanges> mounts;
    std::unique_ptr<FolderChangeSet> watches;
    QMultiHash<int, Node *> watchers;
    bool watchesExhausted = false;
    // Something happened to "/" itself.
    bool dropWanted = false;
    std::deque<Node> nodes;
    Node *root = nullptr;
    QHash<ChildKey, Node *> children;
    QHash<const Node *, QString> gitTexts;
    // Every link resolved since the links were last dropped.
    std::vector<Node *> links;
    QHash<const Node *, int> open;
    QHash<QString, Answer> answers;
    qsizetype askedLastPass = 0;
    QString lastHome;
    QString lastWorking;
    quint32 pass = 1;
    // Grows whenever something kept is dropped: an answer made before holds no longer.
    quint64 epoch = 0;
};

GitDirFinder::GitDirFinder(Keeping keeping, int watchLimit)
{
    if (keeping == Keeping::Watched)
        m_kept = std::make_unique<Kept>(watchLimit);
}

GitDirFinder::~GitDirFinder()
{
    closeFolders();
}

void GitDirFinder::closeFolders()
{
    for (const int fd : std::as_const(m_folders)) {
        if (fd >= 0)
            ::close(fd);
    }
    m_folders.clear();
}

void GitDirFinder::newPass()
{
    if (!m_kept)
        return;
    m_found.clear();
    closeFolders();
    m_kept->newPass();
}

void GitDirFinder::endPass()
{
    closeFolders();
    if (m_kept)
        m_kept->closeFolders();
}

int GitDirFinder::watchCount() const
{
    return m_kept && m_kept->watches ? m_kept->watches->count() : 0;
}

int GitDirFinder::statBelow(const QByteArray &path, const QByteArray &rest, struct stat *info)
{
    ++looks;
    const qsizetype slash = path.lastIndexOf('/');
    if (slash <= 0 || slash == path.size() - 1)
        return ::stat((path == "/" && !rest.isEmpty() ? rest : path + rest).constData(), info);
    // The folder above is walked down to once: folders that share it, as entries do, are each
    // one short look from there.
    const QByteArray above = path.first(slash);
    auto fd = m_folders.constFind(above);
    if (fd == m_folders.cend()) {
        // Only a few are kept open at a time.
        if (m_folders.size() >= 64)
            closeFolders();
        fd = m_folders.insert(above, ::open(above.constData(),
                                            O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    if (*fd < 0)
        return ::stat((path + rest).constData(), info);
    return ::fstatat(*fd, (path.sliced(slash + 1) + rest).constData(), info, 0);
}

GitDirFinder::Found GitDirFinder::find(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    if (!m_kept) {
        // Entries often share a folder.
        auto known = m_answers.constFind(folder);
        if (known == m_answers.cend()) {
            ++lookups;
            known = m_answers.insert(folder, findOnce(folder));
        }
        return *known;
    }
    Kept &kept = *m_kept;
    auto known = kept.answers.find(folder);
    if (known != kept.answers.end()) {
        if (known->used == kept.pass)
            return known->found;
        ++lookups;
        ++kept.askedLastPass;
        if (known->epoch == kept.epoch && known->until >= kept.pass) {
            known->used = kept.pass;
            return known->found;
        }
    } else {
        ++lookups;
        ++kept.askedLastPass;
    }
    Kept::Answer answer;
    QString path = standardised(UserPaths::expandTilde(folder));
    // The folder as given, when it was given so, shares its text.
    if (path == folder)
        path = folder;
    const QByteArray encoded = QFile::encodeName(path);
    Kept::Walk walk;
    // Paths the system would refuse as too long are looked at the plain way.
    if (encoded.size() + 5 < PATH_MAX)
        answer.found = kept.answer(path, encoded, walk);
    if (walk.unsure || encoded.size() + 5 >= PATH_MAX) {
        answer.found = findOnce(folder);
        walk.until = kept.pass;
    }
    // Another user's home folder is looked up in each pass.
    if (folder.startsWith(QLatin1Char('~')) && folder.size() > 1 && folder.at(1) != u'/')
        walk.until = kept.pass;
    answer.epoch = kept.epoch;
    answer.until = walk.until;
    answer.used = kept.pass;
    known = kept.answers.insert(folder, std::move(answer));
    return known->found;
}

GitDirFinder::Found GitDirFinder::findOnce(const QString &folder)
{
    Found found;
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
