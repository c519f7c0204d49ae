#include "platform/linux/detachedstart.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace DetachedStart {
namespace {

// Texts as the zero-ended list of C strings that exec takes; valid while `texts` lives.
std::vector<char *> cStrings(QList<QByteArray> &texts)
{
    std::vector<char *> result;
    result.reserve(size_t(texts.size()) + 1);
    for (QByteArray &text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// Collects the child `pid` when it ends: on the main thread's event loop where the kernel gives
// a descriptor for the process (Linux 5.3), else on a thread of its own that waits for it.
void collectWhenEnded(pid_t pid)
{
    QCoreApplication *application = QCoreApplication::instance();
    const int fd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0 && application && QThread::currentThread() == application->thread()) {
        auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, application);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, fd, pid] {
            ::waitpid(pid, nullptr, WNOHANG);
            notifier->setEnabled(false);
            ::close(fd);
            notifier->deleteLater();
        });
        return;
    }
    if (fd >= 0)
        ::close(fd);
    std::thread([pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

} // namespace

QString start(const QString &program, const QStringList &arguments, const QString &folder,
              const QStringList &environment)
{
    const QByteArray path = QFile::encodeName(program);
    QList<QByteArray> argumentTexts = {path};
    for (const QString &argument : arguments)
        argumentTexts.append(argument.toLocal8Bit());
    QList<QByteArray> environmentTexts;
    for (const QString &variable : environment)
        environmentTexts.append(variable.toLocal8Bit());
    std::vector<char *> argv = cStrings(argumentTexts);
    std::vector<char *> envp = cStrings(environmentTexts);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signalSet;
    sigfillset(&signalSet);
    posix_spawnattr_setsigdefault(&attributes, &signalSet);
    sigemptyset(&signalSet);
    posix_spawnattr_setsigmask(&attributes, &signalSet);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray folderName = QFile::encodeName(folder);
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, folderName.constData());

    pid_t pid = -1;
    const int result = ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(),
                                     environment.isEmpty() ? environ : envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (result != 0)
        return QString::fromLocal8Bit(std::strerror(result));
    collectWhenEnded(pid);
    return {};
}

} // namespace DetachedStart
