// The application's entry point, which `zandrit` calls after loading this module when no instance
// runs on its store.

#include "app/zandritapp.h"

extern "C" Q_DECL_EXPORT int zandritApplicationMain(int argc, char *argv[])
{
    return ZandritApp::run(argc, argv);
}
