#include "platform/laterstart.h"

#include "platform/linux/handover.h"
#include "platform/linux/modulefile.h"
#include "platform/linux/storelock.h"

#include <QFile>
#include <dlfcn.h>

namespace LaterStart {
namespace {

// The application module, loaded into this process and kept until it ends (the application's
// objects live until then): "zandrit-app.so" beside this program (a build folder), else in the
// installed module folder. Null with `error` set when it cannot be loaded.
void *loadApplication(QString *error)
{
    const QString module = ModuleFile::path(QStringLiteral("zandrit-app.so"));
    void *handle = ::dlopen(QFile::encodeName(module).constData(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        *error = QString::fromLocal8Bit(::dlerror());
    return handle;
}

// Looks up `name` in the loaded module; null with `error` set when it is missing.
void *entryPoint(void *module, const char *name, QString *error)
{
    void *entry = ::dlsym(module, name);
    if (!entry)
        *error = QString::fromLocal8Bit(::dlerror());
    return entry;
}

} // namespace

std::optional<QString> handOver(const QString &storeFilePath, SingleInstance::Request request,
                                const QStringList &urls)
{
    // A lock taken here is let go at once: the application takes it again for good.
    const StoreLock lock(storeFilePath);
    if (lock.state() != StoreLock::State::Held)
        return std::nullopt;
    bool delivered = false;
    const QString error = HandOver::toHolder(lock, request, urls, &delivered);
    if (error.isEmpty() || delivered)
        return error;
    // The socket did not reach the instance (it has none, or its socket was removed): the bus
    // may. The bus is the application module's; this program loads it only for this.
    QString moduleError;
    void *module = loadApplication(&moduleError);
    using OnBus = bool (*)(const QString *, int, const QStringList *, QString *);
    const auto onBus =
        module ? reinterpret_cast<OnBus>(entryPoint(module, "zandritHandOverOnBus", &moduleError))
               : nullptr;
    QString answer;
    if (onBus && onBus(&storeFilePath, int(request), &urls, &answer))
        return answer;
    return error;
}

Outcome runApplication(int argc, char *argv[])
{
    QString error;
    void *module = loadApplication(&error);
    if (!module)
        return error;
    using Main = int (*)(int, char *[]);
    const auto main = reinterpret_cast<Main>(entryPoint(module, "zandritApplicationMain", &error));
    if (!main)
        return error;
    return main(argc, argv);
}

} // namespace LaterStart
