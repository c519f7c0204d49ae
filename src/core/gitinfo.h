#pragma once

#include "core/gitstatus.h"
#include "core/launchitem.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

struct stat;

// The git state of an entry's folder: the repository's git directory and branch, read from its
// files without a process, and its status from one run of git. It keeps nothing but the
// once-per-process answer whether git may be run.
namespace GitInfo {

// How long a status read may take before it counts as giving nothing.
inline constexpr std::chrono::milliseconds statusTimeout{6000};

// How long after its start the availability check is asked to terminate (then git counts as
// not available).
inline constexpr std::chrono::milliseconds availabilityTimeout{6000};

// The folder every git operation on the entry works on, as stored (a leading tilde is expanded
// by each operation): a terminal entry's working folder, a file entry's path; empty (none)
// for an application entry.
QString folder(const LaunchItem &item);

// The git directory of the repository that holds `folder`, as an absolute path with "." and
// ".." removed and no trailing slash: the ".git" folder found in `folder` or above it, or where
// a ".git" file's "gitdir:" line points. Nothing when `folder` (tilde expanded, made absolute,
// "." and ".." removed) is no existing directory or lies in no repository, or the ".git" file
// met first is unusable. Reads the file system only; any thread.
std::optional<QString> gitDir(const QString &folder);

// gitDir() for many folders: the answer found for a folder serves every folder looked up later
// that lies in it or below it, so folders that share their parents cost one look at their own
// ".git" each. A finder made for one pass trusts what it saw for as long as it lives: make one
// per pass and drop it. A kept finder keeps its answers from pass to pass and watches every
// folder it looked in (the folders on each path, those that links on it lead through, and each
// folder whose ".git" it looked at), so that a pass looks again only where something changed
// since the last one: a name on a path made, removed, renamed, re-pointed or given other
// permissions, a ".git" made, removed or written, the mount table changed, or changes lost by
// the system. A folder it cannot watch (the system's limit reached, or its own share of it) is
// looked at anew in each pass, as by a finder made for one pass. One thread at a time.
class GitDirFinder
{
public:
    enum class Keeping { OnePass, Watched };
    explicit GitDirFinder(Keeping keeping = Keeping::OnePass, int watchLimit = -1);
    ~GitDirFinder();
    GitDirFinder(const GitDirFinder &) = delete;
    GitDirFinder &operator=(const GitDirFinder &) = delete;

    struct Found
    {
        // What gitDir() gives for the folder.
        std::optional<QString> gitDir;
        // The folder as looked at: tilde expanded, made absolute, "." and ".." removed.
        QString path;
        // Whether `path` is an existing directory (a link to one counts).
        bool isDirectory = false;
    };
    // The answer for `folder` as gitDir() and a look at its path would give it now (for a kept
    // finder: as at the start of the pass).
    Found find(const QString &folder);

    // Starts a pass: a kept finder takes in what changed since the last one and drops the
    // answers it touches. Answers within one pass stay as they were first given.
    void newPass();
    // Ends a pass: closes the folders held open for it (an open folder keeps its file system
    // from being unmounted). A finder made for one pass does the same when it is dropped.
    void endPass();

    // How many folders a kept finder watches now (for tests).
    int watchCount() const;

    struct Kept;

private:
    // stat() of `path` followed by `rest` (empty, or "/" and more), looked up from the folder
    // above `path` (an absolute path without "." or ".." components) kept open.
    int statBelow(const QByteArray &path, const QByteArray &rest, struct stat *info);
    // The look of a finder made for one pass.
    Found findOnce(const QString &folder);
    void closeFolders();

    // A finder made for one pass: its answers, by folder as given.
    QHash<QString, Found> m_answers;
    // By encoded directory: the git directory its search gives.
    QHash<QByteArray, std::optional<QString>> m_found;
    // Folders kept open for statBelow(), by encoded path (-1: it could not be opened).
    QHash<QByteArray, int> m_folders;
    // What a kept finder keeps; nothing for a finder made for one pass.
    std::unique_ptr<Kept> m_kept;
};

// How many folders gitDir() and the finders were asked about in this process, each folder once
// per pass however many entries share it, whether answered from what a kept finder kept or
// not (for tests and benchmarks).
qint64 folderLookups();

// How many looks at the file system gitDir() and the finders have made in this process: each
// name looked up in a folder, each ".git" examined (for tests and benchmarks).
qint64 fileSystemLooks();

// The checked-out branch of the repository holding `folder`, from its HEAD: the branch name
// (slashes kept), the full name of any other ref, or "@" and the first 7 characters of a
// detached commit id. Nothing without a repository or with an unreadable or blank HEAD.
// Reads two small files; any thread.
std::optional<QString> branch(const QString &folder);

// The same branch, read from the HEAD of the git directory `gitDir` as gitDir() gives it.
std::optional<QString> branchAt(const QString &gitDir);

// The status of the working tree holding `folder` (tilde expanded, otherwise as given): git's
// "status --porcelain=v2 --branch" listing as the system's GitReader reads it from the
// repository's files, counted by parse(). Nothing when git may not be used on this system, the
// folder lies in no working tree, the repository cannot be read, the read has not ended `timeout`
// after its start (it is left to end on its own; until it has, the folder gives nothing at once)
// or the listing is not UTF-8. Starts no program but the once-per-process availability check.
// Blocks until read or out of time: never on the main thread.
std::optional<GitStatus> status(const QString &folder,
                                std::chrono::milliseconds timeout = statusTimeout);

// The counts of git's "status --porcelain=v2 --branch" listing: every line that is not a
// "#" header counts as a change; the "# branch.ab +A -B" header gives ahead and behind. Pure.
GitStatus parse(const QString &text);

} // namespace GitInfo
