#pragma once

#include "platform/fileicons.h"

#include <QStringList>

// The real file icons, recording each path it was asked for (it installs itself).
class RecordingFileIcons final : public FileIcons
{
public:
    RecordingFileIcons()
        : m_real(FileIcons::createDefault())
        , m_scope(this)
    {
    }

    QIcon icon(const QString &path) const override
    {
        requests.append(path);
        return m_real->icon(path);
    }

    mutable QStringList requests;

private:
    std::unique_ptr<FileIcons> m_real;
    ScopedService<FileIcons> m_scope;
};
