#include "common/programrun.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace ProgramRun {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Texts encoded for exec, kept alive with their NULL-terminated pointer array.
class CStrings
{
public:
    explicit CStrings(const QStringList &texts)
    {
        for (const QString &text : texts)
            m_bytes.push_back(QFile::encodeName(text));
        for (QByteArray &bytes : m_bytes)
            m_pointers.push_back(bytes.data());
        m_pointers.push_back(nullptr);
    }

    char *const *data() { return m_pointers.data(); }

private:
    std::vector<QByteArray> m_bytes;
    std::vector<char *> m_pointers;
};

// What a child needs between its start and the exec of its program. The child shares this
// process's memory until the exec (as a vfork would), so it only makes system calls and writes
// nothing but `error`.
struct ChildStart
{
    const char *path;
    char *const *argv;
    char *const *envp;
    int outputFd;  // standard output; the null device when negative
    pid_t parent;  // this process
    int error = 0; // why the child could not run its program
};

// Makes `fd` the descriptor `target` of the child, kept open across the exec.
bool placeAt(int fd, int target)
{
    if (fd == target)
        return ::fcntl(fd, F_SETFD, 0) == 0;
    return ::dup2(fd, target) == target;
}

// The child's side: default handling of every signal and none blocked, output to the pipe (or
// the null device), standard error to the null device, standard input this process's own; and
// it ends with this process: the kernel kills it (SIGKILL) as soon as the thread that started
// it is gone, which, as run() waits for its child, only happens when this process ends,
// however it ends.
int childMain(void *data)
{
    auto *start = static_cast<ChildStart *>(data);
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &fallback, nullptr);
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != start->parent) {
        start->error = errno ? errno : ESRCH;
        ::_exit(127);
    }
    // Standard output first, so that the null device cannot be opened over it.
    bool placed = start->outputFd < 0 || placeAt(start->outputFd, STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    placed = placed && null >= 0 && (start->outputFd >= 0 || placeAt(null, STDOUT_FILENO))
             && placeAt(null, STDERR_FILENO);
    if (!placed) {
        start->error = errno ? errno : EBADF;
        ::_exit(127);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(start->path, start->argv, start->envp);
    start->error = errno;
    ::_exit(127);
}

// Starts the child of `start` on a stack of its own; the child's id, or -1 when it could not
// run its program.
pid_t startChild(ChildStart &start)
{
    constexpr size_t stackSize = 64 * 1024;
    void *stack = ::mmap(nullptr, stackSize, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED)
        return -1;
    // No signal handler of this process may run in the child before it has reset them.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    // The parent waits until the child has run its program or ended (CLONE_VFORK).
    const pid_t pid = ::clone(childMain, static_cast<char *>(stack) + stackSize,
                              CLONE_VM | CLONE_VFORK | SIGCHLD, &start);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::munmap(stack, stackSize);
    if (pid > 0 && start.error != 0) {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return -1;
    }
    return pid;
}

// A started child until it is reaped: the termination request at the bound and the kill after.
class Child
{
public:
    Child(pid_t pid, const Options &options)
        : m_pid(pid)
        , m_pidFd(int(::syscall(SYS_pidfd_open, pid, 0)))
        , m_terminateAt(Clock::now() + options.bound)
        , m_killAt(m_terminateAt + options.killAfter)
    {
    }

    ~Child()
    {
        if (m_pidFd >= 0)
            ::close(m_pidFd);
    }

    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    bool terminated() const { return m_terminated; }
    bool killed() const { return m_killed; }

    // How long poll may wait before the next step is due, in ms; -1 once nothing is left.
    int msUntilNextStep() const
    {
        if (m_killed)
            return -1;
        const Clock::time_point due = m_terminated ? m_killAt : m_terminateAt;
        const auto left = std::chrono::ceil<milliseconds>(due - Clock::now()).count();
        return int(std::clamp<long long>(left, 0, 24 * 3600 * 1000));
    }

    // Takes the step that is due: the termination request at the bound, then the kill.
    // A child that has already exited gets no termination request.
    void step()
    {
        if (!m_terminated) {
            if (hasExited()) {
                m_exitedAtBound = true;
                return;
            }
            ::kill(m_pid, SIGTERM);
            m_terminated = true;
        } else if (!m_killed) {
            ::kill(m_pid, SIGKILL);
            m_killed = true;
        }
    }

    // Whether the child had exited by itself when the bound came (its output may then be held
    // open by a process it left behind).
    bool exitedAtBound() const { return m_exitedAtBound; }

    // Waits for the child to exit, taking the steps as they come due; gives its wait status.
    int reap()
    {
        int status = 0;
        for (;;) {
            const pid_t done = ::waitpid(m_pid, &status, m_killed ? 0 : WNOHANG);
            if (done == m_pid)
                return status;
            if (done < 0 && errno != EINTR)
                return -1;
            if (done == 0)
                waitForExitOrStep();
        }
    }

private:
    bool hasExited() const
    {
        siginfo_t info{};
        return ::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0
               && info.si_pid == m_pid;
    }

    void waitForExitOrStep()
    {
        const int timeout = msUntilNextStep();
        int ready = 0;
        if (m_pidFd >= 0) {
            pollfd fd{m_pidFd, POLLIN, 0};
            ready = ::poll(&fd, 1, timeout);
        } else {
            // Without pidfd (kernels before 5.3): look again in a few ms.
            const int slice = timeout < 0 ? 5 : std::min(timeout, 5);
            ::usleep(useconds_t(slice) * 1000);
            ready = msUntilNextStep() == 0 ? 0 : 1;
        }
        if (ready == 0 && timeout >= 0)
            step();
    }

    pid_t m_pid;
    int m_pidFd;
    Clock::time_point m_terminateAt;
    Clock::time_point m_killAt;
    bool m_terminated = false;
    bool m_killed = false;
    bool m_exitedAtBound = false;
};

// Reads whatever `fd` holds now without waiting.
void drain(int fd, QByteArray &output)
{
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            output.append(buffer, n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return;
    }
}

// Reads the pipe to its end, taking the steps as they come due. Gives up at the kill, or when
// the child has exited but something it left behind still holds the pipe at the bound.
void readToEnd(int fd, Child &child, QByteArray &output)
{
    char buffer[16384];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        const int timeout = child.msUntilNextStep();
        const int count = ::poll(&ready, 1, timeout);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (count == 0) {
            child.step();
            if (child.killed() || child.exitedAtBound()) {
                drain(fd, output);
                return;
            }
            continue;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            output.append(buffer, n);
        else if (n == 0)
            return;
        else if (errno != EINTR && errno != EAGAIN)
            return;
    }
}

} // namespace

Result run(const QString &program, const QStringList &arguments, std::chrono::milliseconds bound)
{
    Options options;
    options.bound = bound;
    return run(program, arguments, options);
}

Result run(const QString &program, const QStringList &arguments, const Options &options)
{
    Result result;
    if (program.isEmpty())
        return result;
    int pipeFds[2] = {-1, -1};
    if (options.captureOutput && ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return result;
    // The child's end blocks as usual; only our reading end is non-blocking.
    if (options.captureOutput)
        ::fcntl(pipeFds[1], F_SETFL, ::fcntl(pipeFds[1], F_GETFL) & ~O_NONBLOCK);

    const QByteArray path = QFile::encodeName(program);
    CStrings argv(QStringList{program} + arguments);
    std::optional<CStrings> environment;
    if (options.environment)
        environment.emplace(*options.environment);

    ChildStart start{path.constData(), argv.data(), environment ? environment->data() : environ,
                     pipeFds[1], ::getpid()};
    const pid_t pid = startChild(start);
    if (pipeFds[1] >= 0)
        ::close(pipeFds[1]);
    if (pid < 0) {
        if (pipeFds[0] >= 0)
            ::close(pipeFds[0]);
        return result;
    }
    result.started = true;

    Child child(pid, options);
    if (options.captureOutput) {
        readToEnd(pipeFds[0], child, result.output);
        ::close(pipeFds[0]);
    }
    const int status = child.reap();
    result.timedOut = child.terminated();
    if (!result.timedOut && status >= 0 && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

} // namespace ProgramRun
