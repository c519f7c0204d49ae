#include "platform/backups.h"

namespace {

// Linux has no system backup service of this kind: no backup is known and no program reports
// one, so a switched-on backup probe shows no date and nothing running.
class NoBackups final : public Backups
{
public:
    std::optional<QDateTime> lastBackupDate() const override { return std::nullopt; }
    QStringList progressCommand() const override { return {}; }
};

} // namespace

std::unique_ptr<Backups> Backups::createDefault()
{
    return std::make_unique<NoBackups>();
}
