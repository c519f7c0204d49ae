// Prints the time from starting `zandrit zandrit://run/<id>`, with Zandrit already running, until
// the entry's terminal starts (a stand-in terminal that notes the moment its main() begins),
// beside its floors, all measured in the same interleaved rounds:
//   later start, until it has ended      `zandrit zandrit://run/<id>` from its start to its exit
//   running instance's part              from a hand-over request sent by this process over the
//                                         store's socket until the terminal starts
//   running instance's part, bus call    from this process's call of Open on the session bus
//                                         (as the widget host makes it) until the terminal starts
//   bare start of the same program       `zandrit --version` from its start to its exit
//   terminal started directly            the stand-in started by this process until it starts
//   bare process                         /bin/true from its start to its exit
// The running instance has a store of one terminal entry, runs without a display (offscreen)
// and on a session bus of its own (the benchmark restarts itself under dbus-run-session).
// Usage: bench_runurl [rounds] [program]. Another program (such as an older build) is measured
// by the figures that need no hand-over socket.

#include "core/storefile.h"
#include "platform/linux/applicationbus.h"
#include "platform/linux/handover.h"
#include "support/testhome.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

qint64 nowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

pid_t spawn(const QString &program, const QStringList &arguments)
{
    const QByteArray path = QFile::encodeName(program);
    QList<QByteArray> texts;
    for (const QString &argument : arguments)
        texts.append(argument.toLocal8Bit());
    std::vector<char *> argv = {const_cast<char *>(path.constData())};
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    // What the programs print is not part of the figures.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int result = posix_spawn(&pid, path.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

bool reap(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The stand-in terminal's notes, read from a FIFO.
class Stamps
{
public:
    explicit Stamps(const QString &path)
        : m_path(path)
    {
        mkfifo(QFile::encodeName(path).constData(), 0600);
        // Open for reading and writing, so that the FIFO never reports its end between notes.
        m_fd = open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    }
    ~Stamps() { close(m_fd); }

    // The next note, or -1 when none comes within `ms`.
    qint64 next(int ms = 10000)
    {
        for (;;) {
            const qsizetype end = m_buffer.indexOf('\n');
            if (end >= 0) {
                const qint64 value = m_buffer.left(end).toLongLong();
                m_buffer.remove(0, end + 1);
                return value;
            }
            pollfd entry{m_fd, POLLIN, 0};
            if (poll(&entry, 1, ms) <= 0)
                return -1;
            char chunk[256];
            const ssize_t n = read(m_fd, chunk, sizeof chunk);
            if (n > 0)
                m_buffer.append(chunk, n);
        }
    }

private:
    QString m_path;
    int m_fd = -1;
    QByteArray m_buffer;
};

struct Figure
{
    const char *label;
    QList<double> ms;
};

void print(const Figure &figure)
{
    if (figure.ms.isEmpty()) {
        std::printf("  %-44s %10s\n", figure.label, "n/a");
        return;
    }
    QList<double> sorted = figure.ms;
    std::sort(sorted.begin(), sorted.end());
    std::printf("  %-44s %8.1f ms  (%.1f..%.1f)\n", figure.label, sorted.at(sorted.size() / 2),
                sorted.first(), sorted.last());
}

// The hand-over socket named in the lock's record beside the store (empty: none).
QString socketOf(const QString &storeFile)
{
    const QList<QByteArray> lines =
        TestHome::readFile(storeFile + QStringLiteral(".lock")).split('\n');
    return lines.size() >= 2 ? QFile::decodeName(lines.at(1)) : QString();
}

// Hands `url` to the running instance with the bus call the widget host makes; false when the
// call was not answered.
bool openOnBus(const QString &url)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(ApplicationBus::serviceName(), ApplicationBus::objectPath(),
                                       ApplicationBus::interfaceName(), QStringLiteral("Open"));
    call << QStringList{url};
    return QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        std::vector<char *> arguments = {const_cast<char *>("dbus-run-session"),
                                         const_cast<char *>("--")};
        for (int i = 0; i < argc; ++i)
            arguments.push_back(argv[i]);
        arguments.push_back(nullptr);
        execvp("dbus-run-session", arguments.data());
        std::perror("dbus-run-session");
        return 1;
    }
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 25;
    const QString program =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(ZANDRIT_PROGRAM);
    const QString terminal = QStringLiteral(ZANDRIT_TERMINAL_STANDIN);

    TestHome home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString stampsPath = home.path() + QStringLiteral("/stamps");
    qputenv("ZANDRIT_BENCH_STAMPS", QFile::encodeName(stampsPath));
    Stamps stamps(stampsPath);

    LaunchItem entry;
    entry.name = QStringLiteral("Dienst");
    entry.kind = LaunchKind::Terminal;
    entry.command = QStringLiteral("true");
    entry.terminalAppPath = terminal;
    const QString storeFile = home.dataHome() + QStringLiteral("/Zandrit/items.json");
    TestHome::writeFile(storeFile, StoreFile::encode({}, {entry}));
    const QString url = QStringLiteral("zandrit://run/") + entry.id.toString(QUuid::WithoutBraces);

    QProcess first;
    first.setStandardOutputFile(QProcess::nullDevice());
    first.setStandardErrorFile(QProcess::nullDevice());
    first.start(program, {});
    if (!first.waitForStarted()) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(program));
        return 1;
    }
    // Later starts only once it holds the store: one started earlier could win the store.
    QDeadlineTimer deadline(30000);
    while (socketOf(storeFile).isEmpty() && !deadline.hasExpired())
        QThread::msleep(5);
    const QString socket = socketOf(storeFile);
    // Warm-up: the first later starts wait until the running instance answers; this process
    // connects to the bus.
    for (int i = 0; i < 3; ++i) {
        const pid_t later = spawn(program, {url});
        if (stamps.next(30000) < 0 || !reap(later)) {
            std::fprintf(stderr, "the entry's terminal never started\n");
            return 1;
        }
    }
    const bool onBus = openOnBus(url) && stamps.next() >= 0;

    Figure total{"zandrit <run URL> until the terminal starts", {}};
    Figure later{"  later start, until it has ended", {}};
    Figure instance{"  running instance's part (socket request)", {}};
    Figure bus{"  running instance's part (bus call Open)", {}};
    Figure bare{"floor: zandrit --version until it has ended", {}};
    Figure direct{"floor: terminal started directly", {}};
    Figure process{"floor: /bin/true until it has ended", {}};
    for (int round = 0; round < rounds; ++round) {
        qint64 start = nowNs();
        const pid_t pid = spawn(program, {url});
        // The later start's end is taken on a thread of its own, whichever comes first.
        qint64 ended = -1;
        std::thread waiter([pid, &ended] {
            if (reap(pid))
                ended = nowNs();
        });
        const qint64 started = stamps.next();
        waiter.join();
        if (started < 0 || ended < 0) {
            std::fprintf(stderr, "round %d: the later start failed\n", round);
            return 1;
        }
        total.ms.append((started - start) / 1e6);
        later.ms.append((ended - start) / 1e6);

        if (!socket.isEmpty()) {
            start = nowNs();
            const QString error = HandOver::send(socket, SingleInstance::Request::Open, {url});
            const qint64 stamp = stamps.next();
            if (!error.isEmpty() || stamp < 0) {
                std::fprintf(stderr, "hand-over failed: %s\n", qPrintable(error));
                return 1;
            }
            instance.ms.append((stamp - start) / 1e6);
        }

        if (onBus) {
            start = nowNs();
            const bool answered = openOnBus(url);
            const qint64 stamp = stamps.next();
            if (!answered || stamp < 0) {
                std::fprintf(stderr, "the bus call failed\n");
                return 1;
            }
            bus.ms.append((stamp - start) / 1e6);
        }

        start = nowNs();
        reap(spawn(program, {QStringLiteral("--version")}));
        bare.ms.append((nowNs() - start) / 1e6);

        start = nowNs();
        const pid_t standIn = spawn(terminal, {});
        const qint64 stamp = stamps.next();
        reap(standIn);
        direct.ms.append((stamp - start) / 1e6);

        start = nowNs();
        reap(spawn(QStringLiteral("/bin/true"), {}));
        process.ms.append((nowNs() - start) / 1e6);
    }
    first.terminate();
    first.waitForFinished(10000);

    std::printf("%s, %d rounds (median, min..max)\n", qPrintable(program), rounds);
    for (const Figure &figure : {total, later, instance, bus, bare, direct, process})
        print(figure);
    std::printf("goal: the first figure within 60 ms\n");
    return 0;
}
