#include "platform/gitreader.h"

#include "platform/linux/modulefile.h"
#include "platform/userpaths.h"

#include <QFile>
#include <QLoggingCategory>
#include <dlfcn.h>

// The status is read with libgit2 in this process, by the git module (linux/gitstatusmodule.cpp),
// which is loaded when the first status is asked for.

namespace {

Q_LOGGING_CATEGORY(lcGitReader, "zandrit.git", QtWarningMsg)

using StatusListing = bool (*)(const QByteArray *, const QByteArray *, QByteArray *);

// The git module's entry point, the module loaded on the first call and kept until the process
// ends; null, and said once in the log, when it cannot be loaded.
StatusListing statusListingEntry()
{
    static const StatusListing entry = []() -> StatusListing {
        const QString module = ModuleFile::path(QStringLiteral("zandrit-git.so"));
        void *handle = ::dlopen(QFile::encodeName(module).constData(), RTLD_NOW | RTLD_LOCAL);
        void *found = handle ? ::dlsym(handle, "zandritGitStatusListing") : nullptr;
        if (!found) {
            qCWarning(lcGitReader, "no git status: %s", ::dlerror());
            return nullptr;
        }
        return reinterpret_cast<StatusListing>(found);
    }();
    return entry;
}

class LinuxGitReader final : public GitReader
{
public:
    QStringList availabilityCheck() const override
    {
        return {QStringLiteral("/usr/bin/git"), QStringLiteral("--version")};
    }

    std::optional<QByteArray> statusListing(const QString &folder) const override
    {
        const StatusListing read = statusListingEntry();
        if (!read)
            return std::nullopt;
        const QByteArray path = QFile::encodeName(folder);
        const QByteArray home = QFile::encodeName(UserPaths::home());
        QByteArray listing;
        if (!read(&path, &home, &listing))
            return std::nullopt;
        return listing;
    }
};

} // namespace

std::unique_ptr<GitReader> GitReader::createDefault()
{
    return std::make_unique<LinuxGitReader>();
}
