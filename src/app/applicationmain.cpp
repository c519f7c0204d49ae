// The application program, which `zandrit` becomes when no instance runs on the store.

#include "app/zandritapp.h"

int main(int argc, char *argv[])
{
    return ZandritApp::run(argc, argv);
}
