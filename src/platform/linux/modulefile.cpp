#include "platform/linux/modulefile.h"

#include "buildsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ModuleFile {

QString path(const QString &fileName)
{
    const QString folder =
        QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    const QString beside = folder + QLatin1Char('/') + fileName;
    if (QFileInfo::exists(beside))
        return beside;
    return QDir::cleanPath(folder + QLatin1Char('/')
                           + QLatin1String(BuildSettings::moduleFolderFromPrograms)
                           + QLatin1Char('/') + fileName);
}

} // namespace ModuleFile
