// A long-running program for the tests of running applications. It writes its process id to
// $ZANDRIT_IDLER_PIDS/<label> (its first argument, else its own file name), then sleeps until
// it is ended, at most 60 s, so that a failed test leaves nothing behind for long. Started with
// "--fork" first, it goes on in a child of its own and the process that was started ends at
// once, as launchers that put themselves in the background do.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char **argv)
{
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--fork") == 0) {
        if (fork() != 0)
            return 0;
        first = 2;
    }
    if (const char *folder = std::getenv("ZANDRIT_IDLER_PIDS")) {
        std::string label = argc > first ? argv[first] : argv[0];
        label = label.substr(label.rfind('/') + 1);
        const std::string path = std::string(folder) + '/' + label;
        const std::string part = path + ".part";
        if (FILE *file = std::fopen(part.c_str(), "w")) {
            std::fprintf(file, "%d\n", int(getpid()));
            std::fclose(file);
            std::rename(part.c_str(), path.c_str());
        }
    }
    sleep(60);
    return 0;
}
