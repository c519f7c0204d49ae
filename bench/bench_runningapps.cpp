// Prints what watching the running applications costs, with a few hundred extra processes of
// this user started for the run: one scan of /proc (the steady one, when nothing started, and
// the first one, which reads every process), each beside a bare listing of /proc; and the CPU
// time the started monitor spends per minute while it waits (after a warm-up that takes in the
// first scan), beside the same wait without it.
// Usage: bench_runningapps [processes] [seconds of each idle measurement]

#include "benchtiming.h"
#include "core/runningmonitor.h"
#include "core/store.h"
#include "platform/linux/processscanner.h"
#include "platform/runningapps.h"
#include "support/capturinglog.h"
#include "support/recordingwidgetcenter.h"
#include "support/testhome.h"
#include "support/testhotkeys.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr int warmUp = 5;

// Microseconds of one call of `work`, the median of `rounds` calls.
double medianMicroseconds(int rounds, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        times.push_back(double(clock.nsecsElapsed()) / 1000.0);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double threadCpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1000.0;
}

// A scanner driven once per second, and a bare listing of /proc half a second away from each
// of its scans: both find the caches as cold as a scan of every second does.
struct ScanLoad
{
    int quiet = 0;
    double quietMicroseconds = 0;
    int busy = 0;
    double busyMicroseconds = 0;
    int launched = 0;
    int terminated = 0;
    double listingMicroseconds = 0;
};

int bareListing(DIR *proc);

ScanLoad scanOncePerSecond(int seconds, DIR *proc)
{
    ProcessScanner scanner;
    ScanLoad load;
    for (int second = -warmUp; second < seconds; ++second) {
        double before = threadCpuMicroseconds();
        const ProcessChanges changes = scanner.scan();
        const double spent = threadCpuMicroseconds() - before;
        QThread::msleep(500);
        before = threadCpuMicroseconds();
        bareListing(proc);
        const double listing = threadCpuMicroseconds() - before;
        QThread::msleep(500);
        if (second < 0)
            continue;
        load.listingMicroseconds += listing / seconds;
        if (changes.isEmpty()) {
            ++load.quiet;
            load.quietMicroseconds += spent;
        } else {
            ++load.busy;
            load.busyMicroseconds += spent;
            load.launched += int(changes.launched.size());
            load.terminated += int(changes.terminated.size());
        }
    }
    return load;
}

int bareListing(DIR *proc)
{
    int count = 0;
    rewinddir(proc);
    while (const dirent *entry = readdir(proc))
        count += entry->d_name[0] >= '1' && entry->d_name[0] <= '9';
    return count;
}

// Lists /proc and reads the environment of every process of this user, as a first scan must.
void listingAndEnvironments(DIR *proc)
{
    rewinddir(proc);
    char buffer[16384];
    while (const dirent *entry = readdir(proc)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        char path[sizeof entry->d_name + 16];
        std::snprintf(path, sizeof path, "%s/environ", entry->d_name);
        const int fd = openat(dirfd(proc), path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        while (read(fd, buffer, sizeof buffer) > 0) {
        }
        close(fd);
    }
}

std::vector<pid_t> startSleepers(int count)
{
    std::vector<pid_t> pids;
    char program[] = "/bin/sleep";
    char seconds[] = "3600";
    char *argv[] = {program, seconds, nullptr};
    for (int i = 0; i < count; ++i) {
        pid_t pid = 0;
        if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) == 0)
            pids.push_back(pid);
    }
    return pids;
}

void endSleepers(const std::vector<pid_t> &pids)
{
    for (const pid_t pid : pids)
        kill(pid, SIGTERM);
    for (const pid_t pid : pids)
        waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int extra = argc > 1 ? std::atoi(argv[1]) : 300;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 20;

    const std::vector<pid_t> sleepers = startSleepers(extra);
    DIR *proc = opendir("/proc");
    ProcessScanner warm;
    warm.scan();
    warm.scan();
    std::printf("processes in /proc: %d, of this user and listed as applications: %lld "
                "(%zu sleep processes started for the run)\n",
                bareListing(proc), static_cast<long long>(warm.applications().size()),
                sleepers.size());

    const double listing = medianMicroseconds(200, [&] { bareListing(proc); });
    const double steady = medianMicroseconds(200, [&] { warm.scan(); });
    std::printf("one scan, nothing new (the scan of every second): %8.1f us (median of 200)\n"
                "  floor, bare listing of /proc:                    %8.1f us\n",
                steady, listing);

    const double first = medianMicroseconds(20, [] { ProcessScanner().scan(); });
    const double environments = medianMicroseconds(20, [&] { listingAndEnvironments(proc); });
    std::printf("one scan, every process new (the first scan):    %8.1f us (median of 20)\n"
                "  floor, listing and reading every environment:   %8.1f us\n"
                "  floor, bare listing of /proc:                    %8.1f us\n",
                first, environments, listing);

    const double bare = BenchTiming::idleCpuPerMinute(seconds);

    // The application's configuration: the store in a scratch HOME, the monitor started on the
    // default service, which looks at /proc once per second.
    TestHome home;
    CapturingLog log;
    RecordingWidgetCenter center;
    TestHotKeys hotKeys;
    Store::shared();
    int notifications = 0;
    RunningApps::shared().addLaunchObserver([&](const auto &) { ++notifications; });
    RunningApps::shared().addTerminationObserver([&](const auto &) { ++notifications; });
    RunningMonitor::shared().start();
    // Not measured: the first scan, which reads every process (its cost is given above), and
    // the early second looks at them.
    BenchTiming::idleCpuPerMinute(warmUp);
    notifications = 0;
    const double monitored = BenchTiming::idleCpuPerMinute(seconds);

    const auto percent = [](double msPerMinute) { return msPerMinute / 600.0; };
    std::printf("CPU time per minute, idle, measured over %d s after %d s of warm-up and scaled "
                "(user + system, whole process):\n"
                "  with the monitor started (1 s interval):         %8.2f ms = %.4f %% of one "
                "core (%d batches of launches or quits seen meanwhile)\n"
                "  floor, the same wait without the monitor:        %8.2f ms = %.4f %%\n",
                seconds, warmUp, monitored, percent(monitored), notifications, bare, percent(bare));

    const ScanLoad load = scanOncePerSecond(seconds, proc);
    const auto average = [](double total, int count) { return count ? total / count : 0.0; };
    const double quietScan = average(load.quietMicroseconds, load.quiet);
    std::printf("the scanner alone, once per second for %d s after %d s of warm-up (CPU time "
                "of its thread):\n"
                "  %2d scans in which nothing started or quit:     %8.1f us each -> %.2f ms per "
                "minute = %.4f %% of one core\n"
                "  %2d scans with launches or quits:               %8.1f us each (%d launched, "
                "%d quit: other users of this machine)\n"
                "  floor, bare listing of /proc once per second:    %8.1f us each -> %.2f ms per "
                "minute = %.4f %%\n",
                seconds, warmUp, load.quiet, quietScan, quietScan * 60 / 1000,
                percent(quietScan * 60 / 1000), load.busy,
                average(load.busyMicroseconds, load.busy), load.launched, load.terminated,
                load.listingMicroseconds, load.listingMicroseconds * 60 / 1000,
                percent(load.listingMicroseconds * 60 / 1000));

    closedir(proc);
    endSleepers(sleepers);
    return 0;
}
