#pragma once

// The store the benchmarks measure with.

#include "core/launchitem.h"
#include "support/testhome.h"

#include <QDir>

namespace BenchEntries {

// `count` entries of every kind, a quarter each, each file, folder and application entry with a
// path of its own below `root` (made here), so each needs its own icon lookup: terminals, text
// files, folders, and applications (desktop entries with a theme icon). All but every third
// entry belong to one of `groups` (when there are any).
inline QList<LaunchItem> make(const QString &root, int count, const QList<ItemGroup> &groups)
{
    QList<LaunchItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        LaunchItem item;
        item.name = QStringLiteral("Entry %1").arg(i);
        switch (i % 4) {
        case 0:
            item.kind = LaunchKind::Terminal;
            item.workingDirectory = QStringLiteral("~/dev/project-%1").arg(i);
            item.command = QStringLiteral("make run");
            break;
        case 1:
            item.kind = LaunchKind::File;
            item.filePath = root + QStringLiteral("/note-%1.txt").arg(i);
            TestHome::writeFile(item.filePath, "note");
            break;
        case 2:
            item.kind = LaunchKind::File;
            item.filePath = root + QStringLiteral("/folder-%1").arg(i);
            QDir().mkpath(item.filePath);
            break;
        case 3:
            item.kind = LaunchKind::Application;
            item.appPath = root + QStringLiteral("/app-%1.desktop").arg(i);
            TestHome::writeFile(item.appPath, "[Desktop Entry]\nType=Application\nName=App\n"
                                              "Exec=true\nIcon=utilities-terminal\n");
            break;
        }
        if (i % 3 != 0 && !groups.isEmpty())
            item.groupID = groups.at(i % groups.size()).id;
        items.append(item);
    }
    return items;
}

} // namespace BenchEntries
