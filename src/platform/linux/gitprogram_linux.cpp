#include "platform/gitprogram.h"

namespace {

class LinuxGitProgram final : public GitProgram
{
public:
    QString path() const override { return QStringLiteral("/usr/bin/git"); }

    QStringList availabilityCheck() const override
    {
        return {QStringLiteral("/usr/bin/git"), QStringLiteral("--version")};
    }
};

} // namespace

std::unique_ptr<GitProgram> GitProgram::createDefault()
{
    return std::make_unique<LinuxGitProgram>();
}
