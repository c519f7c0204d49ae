// Prints the time of one status batch of the git monitor over 50 real repositories (read with
// libgit2 in this process) beside its floor, a shell loop that runs git's own status command,
// with the environment a status run of git had, in the same 50 repositories; and the time
// the menu spends on git for 500 entries (the git state of each: its git directory looked up
// once, its branch read, its last status looked up) beside its floor, the same existence tests
// and HEAD reads made with bare system calls; and the CPU time that the started git monitor,
// watching the 50 repositories, spends per minute while nothing changes (its timed refresh
// included), beside the same wait without it.
// Goal: the batch within 1.1 x the shell loop.
// Usage: bench_git [seconds of each idle measurement, at least one refresh period: 60]

#include "benchtiming.h"
#include "core/gitmonitor.h"
#include "core/store.h"

#include "support/capturinglog.h"
#include "support/gitrepos.h"
#include "support/recordingwidgetcenter.h"
#include "support/sampleentries.h"
#include "support/testhome.h"
#include "support/testhotkeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int repositoryCount = 50;
constexpr int entryCount = 500;
constexpr int rounds = 7;

// 50 repositories of 40 tracked files in a few folders, each with one changed and one untracked
// file; every tenth has an upstream it is one commit ahead of.
QStringList makeRepositories(const QString &root)
{
    QStringList folders;
    for (int r = 0; r < repositoryCount; ++r) {
        const QString folder = root + QStringLiteral("/repo-%1").arg(r);
        if (r % 10 == 0) {
            const QString origin = root + QStringLiteral("/origin-%1").arg(r);
            GitRepos::init(origin);
            GitRepos::cloneWithUpstream(origin, origin + QStringLiteral(".git"), folder);
        } else {
            GitRepos::init(folder);
        }
        for (int f = 0; f < 40; ++f)
            TestHome::writeFile(folder
                                    + QStringLiteral("/src/part-%1/file-%2.txt").arg(f % 4).arg(f),
                                QByteArray::number(f) + "\n");
        GitRepos::commit(folder, QStringLiteral("src/part-0/file-0.txt"), "zero\n");
        TestHome::writeFile(folder + QStringLiteral("/src/part-1/file-1.txt"), "changed\n");
        TestHome::writeFile(folder + QStringLiteral("/untracked"), "new\n");
        folders << folder;
    }
    return folders;
}

// The whole batch as the monitor runs it on its background thread, the availability check
// already done.
double batchMs(const QList<GitMonitor::Repository> &repositories, qsizetype *read = nullptr)
{
    QHash<QString, GitStatus> statuses;
    const double ms = BenchTiming::ms([&] { statuses = GitMonitor::readStatuses(repositories); });
    if (read)
        *read = statuses.size();
    return ms;
}

// One shell that runs the same git, with the same arguments and environment, in every folder.
double shellLoopMs(const QStringList &folders)
{
    QByteArray script = "for d in";
    for (const QString &folder : folders)
        script += " '" + QFile::encodeName(folder) + "'";
    script += "; do /usr/bin/git --no-optional-locks -C \"$d\" status --porcelain=v2 --branch"
              " > /dev/null 2>&1; done\n";
    QProcess shell;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("GIT_OPTIONAL_LOCKS"), QStringLiteral("0"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.insert(QStringLiteral("HOME"), QDir::homePath());
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    shell.setProcessEnvironment(environment);
    return BenchTiming::ms([&] {
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromUtf8(script)});
        shell.waitForFinished(-1);
    });
}

// What a menu render asks for git: the git state of each entry.
double menuMs(const QList<LaunchItem> &entries, int *withBranch = nullptr)
{
    int count = 0;
    const double ms = BenchTiming::ms([&] {
        for (const LaunchItem &entry : entries) {
            if (entry.gitState().branch)
                ++count;
        }
    });
    if (withBranch)
        *withBranch = count;
    return ms;
}

// The same system calls bare: stat of the folder, stat of ".git" at each level up to the one
// found, one read of HEAD.
double bareMs(const QList<QByteArray> &folders)
{
    return BenchTiming::ms([&] {
        for (const QByteArray &folder : folders) {
            struct stat info;
            ::stat(folder.constData(), &info);
            QByteArray current = folder;
            for (;;) {
                if (::stat((current + "/.git").constData(), &info) == 0)
                    break;
                const qsizetype slash = current.lastIndexOf('/');
                if (slash <= 0)
                    break;
                current.truncate(slash);
            }
            const int fd = ::open((current + "/.git/HEAD").constData(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                char buffer[256];
                (void)!::read(fd, buffer, sizeof buffer);
                ::close(fd);
            }
        }
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestHome home;
    const QString root = home.home() + QStringLiteral("/dev");
    std::printf("making %d repositories ...\n", repositoryCount);
    const QStringList folders = makeRepositories(root);

    QList<LaunchItem> batchEntries;
    for (const QString &folder : folders) {
        LaunchItem entry = SampleEntries::make(LaunchKind::Terminal, folder);
        entry.workingDirectory = folder;
        batchEntries << entry;
    }
    const QList<GitMonitor::Repository> repositories = GitMonitor::repositories(batchEntries);

    // 500 entries: nine of ten in a folder two levels down in one of the repositories, named
    // with a tilde, one of ten in a folder outside any repository (a walk up to the root).
    QList<LaunchItem> menuEntries;
    QList<QByteArray> bareFolders;
    QDir().mkpath(home.home() + QStringLiteral("/plain/a/b"));
    for (int i = 0; i < entryCount; ++i) {
        LaunchItem entry = SampleEntries::make(LaunchKind::Terminal, QString::number(i));
        entry.workingDirectory =
            i % 10 == 9
                ? QStringLiteral("~/plain/a/b")
                : QStringLiteral("~/dev/repo-%1/src/part-%2").arg(i % repositoryCount).arg(i % 4);
        bareFolders << QFile::encodeName(entry.workingDirectory.replace(0, 1, home.home()));
        menuEntries << entry;
    }

    // Warm up the page cache and git's own index files.
    qsizetype read = 0;
    batchMs(repositories, &read);
    shellLoopMs(folders);
    int withBranch = 0;
    menuMs(menuEntries, &withBranch);
    std::printf("%lld repositories, %lld statuses read; %d of %d entries with a branch\n",
                static_cast<long long>(repositories.size()), static_cast<long long>(read),
                withBranch, entryCount);

    QList<double> batch, loop, menu, bare;
    for (int round = 0; round < rounds; ++round) {
        batch << batchMs(repositories);
        loop << shellLoopMs(folders);
        menu << menuMs(menuEntries);
        bare << bareMs(bareFolders);
    }
    const double batchMedian = BenchTiming::median(batch);
    const double loopMedian = BenchTiming::median(loop);
    const double menuMedian = BenchTiming::median(menu);
    const double bareMedian = BenchTiming::median(bare);
    std::printf("median of %d interleaved rounds\n", rounds);
    std::printf("  status batch, %d repositories (%d reads with libgit2 in this process, each on "
                "a thread of its own: open, list, parse): %8.1f ms\n",
                repositoryCount, repositoryCount, batchMedian);
    std::printf("  floor: sh loop, git --no-optional-locks -C <folder> status --porcelain=v2 "
                "--branch, %d times (sh start included): %8.1f ms\n",
                repositoryCount, loopMedian);
    std::printf("  ratio: %.3f x (goal: within 1.1 x)\n", batchMedian / loopMedian);
    std::printf("  git state of %d entries (one menu render):                   %8.3f ms\n",
                entryCount, menuMedian);
    std::printf("  floor: the same stat calls and HEAD reads, bare:                  %8.3f ms\n",
                bareMedian);
    std::printf("  ratio: %.2f x\n", menuMedian / bareMedian);
    std::fflush(stdout);

    // Idle: the store holds one entry per repository, the monitor watches their git folders
    // and reads every status at start, then once per period. Not measured: the first batches.
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const double bareIdle = BenchTiming::idleCpuPerMinute(seconds);
    CapturingLog log;
    RecordingWidgetCenter center;
    TestHotKeys hotKeys;
    GitMonitor &monitor = GitMonitor::shared();
    Store::shared().setItems(batchEntries);
    monitor.start();
    // The batch at start and the one after the store's save.
    while (monitor.refreshing() || monitor.statuses().size() < repositories.size()) {
        QEventLoop wait;
        QTimer::singleShot(50, &wait, &QEventLoop::quit);
        wait.exec();
    }
    int batches = 0;
    QObject::connect(&monitor, &GitMonitor::statusesRead, [&batches] { ++batches; });
    const double monitoredIdle = BenchTiming::idleCpuPerMinute(seconds);
    const auto percent = [](double msPerMinute) { return msPerMinute / 600.0; };
    std::printf("CPU time per minute, idle, measured over %d s after the first batches and scaled "
                "(user + system, whole process):\n"
                "  with the git monitor watching %lld git folders (refresh every %lld s; %d "
                "batches in the measurement): %8.2f ms = %.4f %% of one core\n"
                "  floor, the same wait without the monitor:        %8.2f ms = %.4f %%\n",
                seconds, static_cast<long long>(monitor.watchedDirectories().size()),
                static_cast<long long>(monitor.schedule().period.count() / 1000), batches,
                monitoredIdle, percent(monitoredIdle), bareIdle, percent(bareIdle));
    return 0;
}
