#pragma once

// The store the benchmarks measure with.

#include "core/launchitem.h"
#include "support/testhome.h"

#include <QDir>

namespace BenchEntries {

// The records of `count` entries of every kind, a quarter each, each file, folder and
// application entry with a path of its own below `root`: terminals, text files, folders, and
// applications (desktop entries with a theme icon). All but every third entry belong to one of
// `groups` (when there are any). Nothing is made on disk.
inline QList<LaunchItem> records(const QString &root, int count, const QList<ItemGroup> &groups)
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
            break;
        case 2:
            item.kind = LaunchKind::File;
            item.filePath = root + QStringLiteral("/folder-%1").arg(i);
            break;
        case 3:
            item.kind = LaunchKind::Application;
            item.appPath = root + QStringLiteral("/app-%1.desktop").arg(i);
            break;
        }
        if (i % 3 != 0 && !groups.isEmpty())
            item.groupID = groups.at(i % groups.size()).id;
        items.append(item);
    }
    return items;
}

// The entries of records(), with their files, folders and desktop entries made below `root`,
// so each needs its own icon lookup.
inline QList<LaunchItem> make(const QString &root, int count, const QList<ItemGroup> &groups)
{
    const QList<LaunchItem> items = records(root, count, groups);
    for (const LaunchItem &item : items) {
        if (!item.appPath.isEmpty())
            TestHome::writeFile(item.appPath, "[Desktop Entry]\nType=Application\nName=App\n"
                                              "Exec=true\nIcon=utilities-terminal\n");
        else if (item.filePath.endsWith(QLatin1String(".txt")))
            TestHome::writeFile(item.filePath, "note");
        else if (!item.filePath.isEmpty())
            QDir().mkpath(item.filePath);
    }
    return items;
}

} // namespace BenchEntries
