#pragma once

// What lies below a folder, for comparing before and after.

#include "support/testhome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace FileTree {

// Every name below `root`, hidden ones included, by its path relative to `root`, with what it
// is: "folder", "link to <target>" (never followed), or the file's bytes.
inline QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> result;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = QDir(root).relativeFilePath(info.filePath());
        if (info.isSymLink())
            result.insert(name, "link to " + QFile::encodeName(info.symLinkTarget()));
        else if (info.isDir())
            result.insert(name, "folder");
        else
            result.insert(name, TestHome::readFile(info.filePath()));
    }
    return result;
}

} // namespace FileTree
