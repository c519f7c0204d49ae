#pragma once

#include "platform/service.h"

#include <QIcon>
#include <QString>
#include <memory>

// The icons the desktop shows for files, folders and applications. Main thread.
class FileIcons
{
public:
    virtual ~FileIcons() = default;

    // The icon of what is at `path`: an application's own icon for a desktop entry, else the
    // icon of the file's type (folders included). Null only when the theme has no icon at all.
    virtual QIcon icon(const QString &path) const = 0;

    static FileIcons &shared() { return Service<FileIcons>::shared(); }
    static std::unique_ptr<FileIcons> createDefault();
};
