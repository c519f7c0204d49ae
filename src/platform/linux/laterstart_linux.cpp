#include "platform/laterstart.h"

#include "platform/linux/handover.h"
#include "platform/linux/storelock.h"

#include "buildsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

namespace LaterStart {

std::optional<QString> handOver(const QString &storeFilePath, SingleInstance::Request request,
                                const QStringList &urls)
{
    // A lock taken here is let go at once: the application takes it again for good.
    const StoreLock lock(storeFilePath);
    if (lock.state() != StoreLock::State::Held)
        return std::nullopt;
    return HandOver::toHolder(lock, request, urls);
}

Outcome runApplication(int argc, char *argv[])
{
    const QString folder =
        QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    QString module = folder + QStringLiteral("/zandrit-app.so");
    if (!QFileInfo::exists(module))
        module = QDir::cleanPath(folder + QLatin1Char('/')
                                 + QLatin1String(BuildSettings::moduleFolderFromPrograms)
                                 + QStringLiteral("/zandrit-app.so"));
    // Kept loaded until the process ends: the application's objects live until then.
    void *handle = ::dlopen(QFile::encodeName(module).constData(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        return QString::fromLocal8Bit(::dlerror());
    using Main = int (*)(int, char *[]);
    const auto main = reinterpret_cast<Main>(::dlsym(handle, "zandritApplicationMain"));
    if (!main)
        return QStringLiteral("%1: %2").arg(module, QString::fromLocal8Bit(::dlerror()));
    return main(argc, argv);
}

} // namespace LaterStart
