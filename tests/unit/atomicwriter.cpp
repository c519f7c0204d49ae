// Writes one file through the application's atomic writer, as a process of its own that a test
// can stop at any system call: atomicwriter <path> <content>.

#include "common/atomicfile.h"

#include <QString>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: atomicwriter <path> <content>\n");
        return 2;
    }
    QString error;
    if (!AtomicFile::write(QString::fromLocal8Bit(argv[1]), QByteArray(argv[2]), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
