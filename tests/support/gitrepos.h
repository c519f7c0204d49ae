#pragma once

#include "platform/gitreader.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

// Real git repositories for tests: every command runs the system's git to its end with a fixed
// author and no user configuration, and fails the test when git fails.
namespace GitRepos {

// Runs git with `arguments` in `folder`; gives its standard output.
QByteArray git(const QString &folder, const QStringList &arguments);

// A new repository at `folder` (made when missing) on the branch "main" with one commit.
void init(const QString &folder);

// Writes `text` to `file` below `folder`, then commits everything with `message`.
void commit(const QString &folder, const QString &file, const QByteArray &text,
            const QString &message = QStringLiteral("change"));

// The full id of the commit HEAD names.
QString head(const QString &folder);

// Makes a bare clone of `folder` at `bare` and a clone of that at `clone` (whose branch then
// tracks "origin/main").
void cloneWithUpstream(const QString &folder, const QString &bare, const QString &clone);

// Runs the shell commands `script` in `folder` (made when missing) with git set up as git() has
// it; fails the test when a command fails.
void shell(const QString &folder, const QByteArray &script);

// Writes an executable shell script.
void writeScript(const QString &path, const QByteArray &body);

} // namespace GitRepos

// git for GitInfo while the object lives: the given availability check, and every status listing
// from `listing` (by default the system's own reader's, of the real repository).
class StandInGit final : public GitReader
{
public:
    using Listing = std::function<std::optional<QByteArray>(const QString &folder)>;

    explicit StandInGit(const QStringList &availabilityCheck, Listing listing = {})
        : m_check(availabilityCheck)
        , m_listing(std::move(listing))
        , m_scope(this)
    {
    }

    QStringList availabilityCheck() const override { return m_check; }
    std::optional<QByteArray> statusListing(const QString &folder) const override
    {
        return m_listing ? m_listing(folder) : m_real->statusListing(folder);
    }

private:
    QStringList m_check;
    Listing m_listing;
    std::unique_ptr<GitReader> m_real = GitReader::createDefault();
    ScopedService<GitReader> m_scope;
};

// Status reads that a test watches and holds back, of the real repositories: each read is
// recorded with its folder when it starts; a read of a held folder then waits, before it reads
// anything, until the test lets it go. Safe on any thread.
class HeldReads
{
public:
    HeldReads() = default;
    // Lets every read go and waits until none is left.
    ~HeldReads();

    // The listing of `folder`, once it may be read (the stand-in's listing).
    std::optional<QByteArray> read(const QString &folder);
    StandInGit::Listing listing()
    {
        return [this](const QString &folder) { return read(folder); };
    }

    // The folders of the reads started so far, oldest first; forget() starts the list anew.
    QStringList folders() const;
    void forget();

    // From now on the reads of `folder` wait.
    void hold(const QString &folder);
    // Lets one read of `folder` that waits now, or the next one to come, go on.
    void letOneGo(const QString &folder);
    // Lets every read of `folder` go, now and later.
    void release(const QString &folder);
    // How many reads of `folder` wait now.
    int waiting(const QString &folder) const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QStringList m_folders;
    QSet<QString> m_held;
    QHash<QString, int> m_passes;
    QHash<QString, int> m_waiting;
    int m_active = 0;
    std::unique_ptr<GitReader> m_real = GitReader::createDefault();
};
