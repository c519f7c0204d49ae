#include "platform/laterstart.h"

#include "platform/linux/handover.h"
#include "platform/linux/storelock.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <unistd.h>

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

QString becomeApplication(char *argv[])
{
    const QString folder =
        QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    QString program = folder + QStringLiteral("/zandrit-app");
    if (!QFileInfo(program).isExecutable())
        program = folder + QStringLiteral("/../libexec/zandrit/zandrit-app");
    ::execv(QFile::encodeName(program).constData(), argv);
    return QStringLiteral("%1: %2").arg(program, QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace LaterStart
