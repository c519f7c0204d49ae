#pragma once

#include "platform/service.h"

#include <QString>
#include <QStringList>
#include <memory>

// Where git is on this system and how to tell whether it may be run at all.
class GitProgram
{
public:
    virtual ~GitProgram() = default;

    // The git executable that status runs start (/usr/bin/git).
    virtual QString path() const = 0;

    // The program, then its arguments, whose exit status 0 says that git may be run
    // (/usr/bin/git --version).
    virtual QStringList availabilityCheck() const = 0;

    static GitProgram &shared() { return Service<GitProgram>::shared(); }
    static std::unique_ptr<GitProgram> createDefault();
};
