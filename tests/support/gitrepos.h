#pragma once

#include "platform/gitprogram.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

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

// Writes an executable shell script.
void writeScript(const QString &path, const QByteArray &body);

} // namespace GitRepos

// A git program for GitInfo while the object lives: the given status program and
// availability check in place of the system's.
class StandInGit final : public GitProgram
{
public:
    StandInGit(const QString &path, const QStringList &availabilityCheck)
        : m_path(path)
        , m_check(availabilityCheck)
        , m_scope(this)
    {
    }

    QString path() const override { return m_path; }
    QStringList availabilityCheck() const override { return m_check; }

private:
    QString m_path;
    QStringList m_check;
    ScopedService<GitProgram> m_scope;
};
