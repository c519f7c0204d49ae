// Stands in for a terminal emulator in the run-URL benchmark: first thing, writes the monotonic
// time of its start (nanoseconds, one line) to the file named by ZANDRIT_BENCH_STAMPS (a FIFO the
// benchmark reads), then removes the command script it was handed, and ends.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long nanoseconds = now.tv_sec * 1000000000LL + now.tv_nsec;
    if (const char *stamps = std::getenv("ZANDRIT_BENCH_STAMPS")) {
        const int fd = open(stamps, O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd >= 0) {
            char line[32];
            const int length = std::snprintf(line, sizeof line, "%lld\n", nanoseconds);
            if (write(fd, line, size_t(length)) != length)
                std::perror("stamp");
            close(fd);
        }
    }
    for (int i = 1; i < argc; ++i) {
        const size_t length = std::strlen(argv[i]);
        if (length > 8 && std::strcmp(argv[i] + length - 8, ".command") == 0)
            unlink(argv[i]);
    }
    return 0;
}
