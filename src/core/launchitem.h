#pragma once

#include "core/gitstatus.h"
#include "platform/keycombo.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

// How an entry is launched. The text values are those of the store file.
enum class LaunchKind { Application, Terminal, File };

namespace LaunchKinds {
// Every kind, in the order of lists and pickers.
const QList<LaunchKind> &all();
QString text(LaunchKind kind);
std::optional<LaunchKind> fromText(const QString &text);
} // namespace LaunchKinds

inline size_t qHash(LaunchKind kind, size_t seed = 0)
{
    return qHash(LaunchKinds::text(kind), seed);
}

// One launch entry. A plain value; `id` identifies it for its whole life.
struct LaunchItem
{
    QUuid id;
    QString name;
    LaunchKind kind = LaunchKind::Terminal;
    QString appPath;
    QString filePath;
    QString workingDirectory;
    QString command;
    QString terminalAppPath;
    QString iconAppPath;
    bool autoStart = false;
    std::optional<QUuid> groupID;
    std::optional<KeyCombo> shortcut;

    // A new entry with every default: a new random id, the localised "Neuer Eintrag", kind
    // terminal and the platform's default terminal.
    LaunchItem();
    // The same with `id` instead of a new random id (none is made).
    explicit LaunchItem(const QUuid &id);

    // A new entry for a dropped or opened file URL: an application entry for an application
    // (desktop entry or AppImage), else a file entry for the file or folder.
    static LaunchItem fromDroppedUrl(const QUrl &url);

    // The path whose icon stands for the entry.
    QString iconSourcePath() const;

    // The git branch of the entry's folder, read from the repository now; nothing when the
    // entry has no folder or the folder is in no repository. (Defined with the git probe.)
    std::optional<QString> branch() const;

    // The git monitor's last counts for the entry's folder as text ("●3 ↑1 ↓2"); empty when
    // there are none. (Defined with the git monitor.)
    QString gitSummary() const;

    // The git monitor's last counts for the repository of the entry's folder; nothing when it
    // has none. Never starts a git process. (Defined with the git monitor.)
    std::optional<GitStatus> gitStatus() const;

    // The branch and the git monitor's last counts of the entry's repository.
    struct GitState
    {
        std::optional<QString> branch;
        std::optional<GitStatus> status;
    };

    // What branch() and gitStatus() give, with the repository looked up once for both. Never
    // starts a git process. (Defined with the git monitor.)
    GitState gitState() const;

    friend bool operator==(const LaunchItem &, const LaunchItem &) = default;
};

size_t qHash(const LaunchItem &item, size_t seed = 0);

// A named group of entries, shown with a symbol.
struct ItemGroup
{
    QUuid id;
    QString name;
    QString symbol;

    // A new group: a new random id, the localised "Neue Gruppe", the symbol "folder".
    ItemGroup();

    friend bool operator==(const ItemGroup &, const ItemGroup &) = default;
};

size_t qHash(const ItemGroup &group, size_t seed = 0);

// The POSIX path of a file URL: percent-decoded, without a trailing slash (the root stays "/").
QString localPathOf(const QUrl &url);
