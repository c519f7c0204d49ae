// The git module ("zandrit-git.so"): the status of a working tree read with libgit2. libgit2
// brings a TLS library, SSH and Kerberos with it, some MiB of libraries that a store without a
// git folder never uses, so the application loads this module when it reads its first status
// (GitReader). Its one entry point is zandritGitStatusListing().

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <git2.h>
#include <memory>
#include <optional>
#include <strings.h>
#include <sys/stat.h>

// The status is read with libgit2, in this process. libgit2 runs no program of any kind (it has
// no fsmonitor, no external filter drivers, no hooks, no textconv, no pager, no helpers and does
// not even link fork, exec or spawn), so a repository that names programs in its configuration or
// attributes, or in those of its submodules or of files its configuration includes, can make
// nothing run here. What git would do with such a program (ask a filter for the clean form of a
// file) libgit2 does with the file as it is.

namespace {

template <typename T, void (*Free)(T *)>
struct Freer
{
    void operator()(T *handle) const { Free(handle); }
};
template <typename T, void (*Free)(T *)>
using Handle = std::unique_ptr<T, Freer<T, Free>>;
using Repository = Handle<git_repository, git_repository_free>;
using Config = Handle<git_config, git_config_free>;
using Reference = Handle<git_reference, git_reference_free>;
using StatusList = Handle<git_status_list, git_status_list_free>;
using Index = Handle<git_index, git_index_free>;

// libgit2, set up once per process. The user's own settings are read from where git finds them
// with the home folder `home` as its only hint (~/.gitconfig, ~/.config/git/config), as git runs
// for a status (the system's in /etc as always).
bool initialised(const QByteArray &home)
{
    static const bool ok = [&home] {
        if (git_libgit2_init() < 0)
            return false;
        const QByteArray xdg = home + "/.config/git";
        git_libgit2_opts(GIT_OPT_SET_SEARCH_PATH, GIT_CONFIG_LEVEL_GLOBAL, home.constData());
        git_libgit2_opts(GIT_OPT_SET_SEARCH_PATH, GIT_CONFIG_LEVEL_XDG, xdg.constData());
        return true;
    }();
    return ok;
}

// The canonical form of the folder `path`; empty when it cannot be resolved.
QByteArray canonical(const char *path)
{
    char resolved[PATH_MAX];
    if (!::realpath(path, resolved))
        return {};
    QByteArray result(resolved);
    if (!result.endsWith('/'))
        result += '/';
    return result;
}

// A path as git's "core.quotePath" quoting shows it: in double quotes with C escapes when it holds
// a control character, a quote or a backslash, or (with `quoteHigh`) a byte above 0x7f.
QByteArray quoted(const char *path, bool quoteHigh)
{
    const auto mustQuote = [quoteHigh](unsigned char c) {
        return c < 0x20 || c == '"' || c == '\\' || c == 0x7f || (quoteHigh && c >= 0x80);
    };
    const QByteArray raw(path);
    if (std::none_of(raw.cbegin(), raw.cend(), [&](char c) { return mustQuote(c); }))
        return raw;
    QByteArray out = "\"";
    for (const char ch : raw) {
        const auto c = static_cast<unsigned char>(ch);
        static const char named[] = "abtnvfr";
        if (c >= '\a' && c <= '\r') {
            out += '\\';
            out += named[c - '\a'];
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (mustQuote(c)) {
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", unsigned(c));
            out += octal;
        } else {
            out += char(c);
        }
    }
    return out + '"';
}

// The settings of the listing that the repository's configuration chooses, as git reads them;
// nothing when git would refuse one.
struct Settings
{
    unsigned flags = 0;
    bool quoteHigh = true;
};

std::optional<Settings> settingsOf(git_repository *repository)
{
    git_config *raw = nullptr;
    if (git_repository_config_snapshot(&raw, repository) < 0)
        return std::nullopt;
    const Config config(raw);
    Settings settings;

    // Untracked files: "normal" (folders shown as one entry), "all" or "no"; anything else is
    // refused.
    const char *untracked = nullptr;
    const int found = git_config_get_string(&untracked, config.get(), "status.showUntrackedFiles");
    if (found == GIT_ENOTFOUND || (found == 0 && !std::strcmp(untracked, "normal")))
        settings.flags |= GIT_STATUS_OPT_INCLUDE_UNTRACKED;
    else if (found == 0 && !std::strcmp(untracked, "all"))
        settings.flags |= GIT_STATUS_OPT_INCLUDE_UNTRACKED | GIT_STATUS_OPT_RECURSE_UNTRACKED_DIRS;
    else if (found != 0 || std::strcmp(untracked, "no") != 0)
        return std::nullopt;

    // Renames staged in the index: "status.renames", else "diff.renames", on by default; a true
    // value or "copies" (copies count as one entry each all the same).
    bool renames = true;
    for (const char *name : {"status.renames", "diff.renames"}) {
        int value = 0;
        const int result = git_config_get_bool(&value, config.get(), name);
        if (result == GIT_ENOTFOUND)
            continue;
        if (result == 0) {
            renames = value != 0;
            break;
        }
        const char *text = nullptr;
        if (git_config_get_string(&text, config.get(), name) < 0 || !text
            || (strcasecmp(text, "copies") != 0 && strcasecmp(text, "copy") != 0))
            return std::nullopt;
        break;
    }
    if (renames)
        settings.flags |= GIT_STATUS_OPT_RENAMES_HEAD_TO_INDEX;

    int quote = 1;
    const int quoting = git_config_get_bool(&quote, config.get(), "core.quotePath");
    if (quoting < 0 && quoting != GIT_ENOTFOUND)
        return std::nullopt;
    settings.quoteHigh = quote != 0;
    return settings;
}

// The two letters git shows for an unmerged path, from the stages the index holds for it.
QByteArray unmergedLetters(git_index *index, const char *path)
{
    const git_index_entry *base = nullptr;
    const git_index_entry *ours = nullptr;
    const git_index_entry *theirs = nullptr;
    if (!index || git_index_conflict_get(&base, &ours, &theirs, index, path) < 0)
        return "UU";
    static const char *const letters[] = {"UU", "DD", "AU", "UD", "UA", "DU", "AA", "UU"};
    return letters[(base ? 1 : 0) | (ours ? 2 : 0) | (theirs ? 4 : 0)];
}

char indexLetter(unsigned status)
{
    if (status & GIT_STATUS_INDEX_RENAMED)
        return 'R';
    if (status & GIT_STATUS_INDEX_NEW)
        return 'A';
    if (status & GIT_STATUS_INDEX_DELETED)
        return 'D';
    if (status & GIT_STATUS_INDEX_TYPECHANGE)
        return 'T';
    if (status & GIT_STATUS_INDEX_MODIFIED)
        return 'M';
    return '.';
}

char worktreeLetter(unsigned status)
{
    if (status & GIT_STATUS_WT_DELETED)
        return 'D';
    if (status & GIT_STATUS_WT_TYPECHANGE)
        return 'T';
    if (status & GIT_STATUS_WT_MODIFIED)
        return 'M';
    if (status & GIT_STATUS_WT_RENAMED)
        return 'R';
    if (status & GIT_STATUS_WT_NEW)
        return 'A';
    return '.';
}

// The "# branch.*" headers: the commit, the branch (or "(detached)"), its upstream and how far
// the branch is ahead of and behind it.
QByteArray branchHeaders(git_repository *repository)
{
    QByteArray headers = "# branch.oid ";
    git_oid head;
    const bool born = git_reference_name_to_id(&head, repository, "HEAD") == 0;
    if (born) {
        char hex[GIT_OID_HEXSZ + 1];
        git_oid_tostr(hex, sizeof hex, &head);
        headers += hex;
    } else {
        headers += "(initial)";
    }
    headers += "\n# branch.head ";
    git_reference *raw = nullptr;
    if (git_repository_head_detached(repository) == 1
        || git_reference_lookup(&raw, repository, "HEAD") < 0) {
        return headers + "(detached)\n";
    }
    const Reference symbolic(raw);
    const char *target = git_reference_symbolic_target(symbolic.get());
    if (!target)
        return headers + "(detached)\n";
    const QByteArray branch(target);
    headers += branch.startsWith("refs/heads/") ? branch.sliced(11) : branch;
    headers += '\n';

    git_buf upstreamName = GIT_BUF_INIT;
    if (git_branch_upstream_name(&upstreamName, repository, target) < 0)
        return headers;
    QByteArray upstream(upstreamName.ptr, qsizetype(upstreamName.size));
    git_buf_dispose(&upstreamName);
    git_oid tracked;
    const bool exists = git_reference_name_to_id(&tracked, repository, upstream.constData()) == 0;
    for (const char *prefix : {"refs/remotes/", "refs/heads/"}) {
        if (upstream.startsWith(prefix)) {
            upstream.remove(0, qsizetype(std::strlen(prefix)));
            break;
        }
    }
    headers += "# branch.upstream " + upstream + '\n';
    size_t ahead = 0;
    size_t behind = 0;
    if (born && exists && git_graph_ahead_behind(&ahead, &behind, repository, &head, &tracked) == 0)
        headers += "# branch.ab +" + QByteArray::number(qulonglong(ahead)) + " -"
                   + QByteArray::number(qulonglong(behind)) + '\n';
    return headers;
}

std::optional<QByteArray> statusListing(const QByteArray &path, const QByteArray &home)
{
    struct stat info;
    if (!initialised(home) || ::stat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    git_repository *raw = nullptr;
    if (git_repository_open_ext(&raw, path.constData(), 0, nullptr) < 0)
        return std::nullopt;
    const Repository repository(raw);
    if (git_repository_is_bare(repository.get()) || !git_repository_workdir(repository.get()))
        return std::nullopt;
    // git has no working tree to show inside a git directory.
    const QByteArray inside = canonical(path.constData());
    for (const char *gitDir :
         {git_repository_path(repository.get()), git_repository_commondir(repository.get())}) {
        const QByteArray dir = gitDir ? canonical(gitDir) : QByteArray();
        if (inside.isEmpty() || (!dir.isEmpty() && inside.startsWith(dir)))
            return std::nullopt;
    }

    const std::optional<Settings> settings = settingsOf(repository.get());
    if (!settings)
        return std::nullopt;
    git_status_options options = GIT_STATUS_OPTIONS_INIT;
    options.show = GIT_STATUS_SHOW_INDEX_AND_WORKDIR;
    options.flags = settings->flags;
    git_status_list *rawList = nullptr;
    if (git_status_list_new(&rawList, repository.get(), &options) < 0)
        return std::nullopt;
    const StatusList list(rawList);
    git_index *rawIndex = nullptr;
    git_repository_index(&rawIndex, repository.get());
    const Index index(rawIndex);

    QByteArray listing = branchHeaders(repository.get());
    const size_t count = git_status_list_entrycount(list.get());
    for (size_t i = 0; i < count; ++i) {
        const git_status_entry *entry = git_status_byindex(list.get(), i);
        const unsigned status = entry->status;
        if (status == GIT_STATUS_CURRENT || (status & GIT_STATUS_IGNORED))
            continue;
        const git_diff_delta *staged = entry->head_to_index;
        const git_diff_delta *changed = entry->index_to_workdir;
        if (status & GIT_STATUS_CONFLICTED) {
            const char *file = changed ? changed->old_file.path : staged->old_file.path;
            listing += "u " + unmergedLetters(index.get(), file) + ' '
                       + quoted(file, settings->quoteHigh) + '\n';
        } else if (status == GIT_STATUS_WT_NEW) {
            listing += "? " + quoted(changed->new_file.path, settings->quoteHigh) + '\n';
        } else if (status & GIT_STATUS_INDEX_RENAMED) {
            listing += QByteArray("2 ") + 'R' + worktreeLetter(status) + ' '
                       + quoted(staged->new_file.path, settings->quoteHigh) + '\t'
                       + quoted(staged->old_file.path, settings->quoteHigh) + '\n';
        } else {
            const char *file = staged ? staged->new_file.path : changed->old_file.path;
            listing += QByteArray("1 ") + indexLetter(status) + worktreeLetter(status) + ' '
                       + quoted(file, settings->quoteHigh) + '\n';
        }
    }
    return listing;
}

} // namespace

// The status listing of the working tree that holds the folder `folder` (its file name, absolute)
// as GitReader::statusListing() describes it, read with `home` (a file name) as the user's home
// folder, into `listing`; false, and `listing` untouched, where there is none. Safe on any
// thread.
extern "C" Q_DECL_EXPORT bool zandritGitStatusListing(const QByteArray *folder,
                                                      const QByteArray *home, QByteArray *listing)
{
    std::optional<QByteArray> result = statusListing(*folder, *home);
    if (!result)
        return false;
    *listing = std::move(*result);
    return true;
}
