// The application's entry points, which `zandrit` calls after loading this module: the
// application itself when no instance runs on its store, and the hand-over on the session bus
// when a running instance's socket cannot be reached.

#include "app/zandritapp.h"
#include "platform/singleinstance.h"

extern "C" Q_DECL_EXPORT int zandritApplicationMain(int argc, char *argv[])
{
    return ZandritApp::run(argc, argv);
}

// Hands the request (a SingleInstance::Request) with its URL texts to the running instance of
// the store at `storeFile` over the session bus. False when the bus does not reach it; else
// true, with `answer` empty when it was taken, or the instance's error text.
extern "C" Q_DECL_EXPORT bool zandritHandOverOnBus(const QString *storeFile, int request,
                                                   const QStringList *urls, QString *answer)
{
    const std::optional<QString> result =
        SingleInstance::shared().handOverOnBus(*storeFile, SingleInstance::Request(request), *urls);
    if (!result)
        return false;
    *answer = *result;
    return true;
}
