#include "core/gitinfo.h"

namespace GitInfo {

QString folder(const LaunchItem &item)
{
    switch (item.kind) {
    case LaunchKind::Terminal: return item.workingDirectory;
    case LaunchKind::File: return item.filePath;
    case LaunchKind::Application: return {};
    }
    return {};
}

} // namespace GitInfo

std::optional<QString> LaunchItem::branch() const
{
    return std::nullopt;
}
