#pragma once

#include "platform/service.h"

#include <QFileInfo>
#include <QIcon>
#include <QString>
#include <memory>
#include <optional>

// The icons the desktop shows for files, folders and applications. Main thread.
class FileIcons
{
public:
    virtual ~FileIcons() = default;

    // The icon of what is at `path`: an application's own icon for a desktop entry, else the
    // icon of the file's type (folders included). Null only when the theme has no icon at all.
    virtual QIcon icon(const QString &path) const = 0;

    // icon() of what is at `path`, or nothing when nothing is there (also for a link that leads
    // nowhere). The Linux implementation looks at the path once for both.
    virtual std::optional<QIcon> presentIcon(const QString &path) const
    {
        if (!QFileInfo::exists(path))
            return std::nullopt;
        return icon(path);
    }

    static FileIcons &shared() { return Service<FileIcons>::shared(); }
    static std::unique_ptr<FileIcons> createDefault();
};
