// A TCP server on a loopback port for the port-dialog tests: one process that listens until it
// is ended and accepts and drops every connection.
// usage: portserver <port> <4|6|46> <pidfile> [--ignore-term] [--daemon] [--unlisten-on-usr1]
//   4, 6, 46       listen on 127.0.0.1, on ::1, or on both
//   pidfile        written with the listening process's id once it listens
//   --ignore-term  SIGTERM does not end it
//   --daemon       leaves its parent (double fork), so that the system's reaper adopts it
//   --unlisten-on-usr1  SIGUSR1 closes the listeners; the process goes on running and then
//                  writes "<pidfile>.closed"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

volatile sig_atomic_t unlisten = 0;

int listenOn(int family, int port)
{
    const int fd = socket(family, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    int result;
    if (family == AF_INET) {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        result = bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    } else {
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        sockaddr_in6 address = {};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(port);
        address.sin6_addr = in6addr_loopback;
        result = bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    }
    if (result != 0 || listen(fd, 16) != 0) {
        std::perror("portserver: listen");
        std::exit(2);
    }
    return fd;
}

void writePidFile(const std::string &path)
{
    const std::string temporary = path + ".part";
    FILE *file = std::fopen(temporary.c_str(), "w");
    if (!file)
        std::exit(2);
    std::fprintf(file, "%d\n", static_cast<int>(getpid()));
    std::fclose(file);
    std::rename(temporary.c_str(), path.c_str());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: portserver <port> <4|6|46> <pidfile> [--ignore-term] "
                             "[--daemon] [--unlisten-on-usr1]\n");
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const std::string families = argv[2];
    const std::string pidFile = argv[3];
    bool ignoreTerm = false;
    bool daemon = false;
    bool unlistenOnUsr1 = false;
    for (int i = 4; i < argc; ++i) {
        ignoreTerm |= std::strcmp(argv[i], "--ignore-term") == 0;
        daemon |= std::strcmp(argv[i], "--daemon") == 0;
        unlistenOnUsr1 |= std::strcmp(argv[i], "--unlisten-on-usr1") == 0;
    }
    if (daemon) {
        const pid_t child = fork();
        if (child > 0) {
            waitpid(child, nullptr, 0);
            return 0;
        }
        setsid();
        if (fork() > 0)
            _exit(0);
        // Nothing of the test's pipes stays open in the adopted server.
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
    }
    if (ignoreTerm)
        std::signal(SIGTERM, SIG_IGN);
    if (unlistenOnUsr1) {
        struct sigaction action = {};
        action.sa_handler = [](int) { unlisten = 1; };
        sigaction(SIGUSR1, &action, nullptr);
    }

    std::vector<pollfd> listeners;
    if (families.find('4') != std::string::npos)
        listeners.push_back({listenOn(AF_INET, port), POLLIN, 0});
    if (families.find('6') != std::string::npos)
        listeners.push_back({listenOn(AF_INET6, port), POLLIN, 0});
    writePidFile(pidFile);
    for (;;) {
        if (unlisten && !listeners.empty()) {
            for (const pollfd &each : listeners)
                close(each.fd);
            listeners.clear();
            writePidFile(pidFile + ".closed");
        }
        if (poll(listeners.data(), listeners.size(), -1) <= 0)
            continue;
        for (const pollfd &each : listeners) {
            if (each.revents & POLLIN) {
                const int client = accept(each.fd, nullptr, nullptr);
                if (client >= 0)
                    close(client);
            }
        }
    }
}
