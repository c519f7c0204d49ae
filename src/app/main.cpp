#include "app/zandritapp.h"

int main(int argc, char *argv[])
{
    return ZandritApp::run(argc, argv);
}
