// Prints the time from the start of a process until its tray icon is shown in a real tray host
// (trayer), and its resident memory at that moment: zandrit with a store of 0 and of 500
// entries, beside a Qt program that shows nothing but a tray icon (the floor).
//
// Needs an X display; without one it runs itself under xvfb-run and dbus-run-session.
// Usage: bench_tray [rounds]

#include "core/storefile.h"
#include "support/testhome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

// Watches the X server for a viewable window of a given process docked inside another window.
class Screen
{
public:
    Screen()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_pidAtom = atom(m_connection, "_NET_WM_PID");
        m_trayAtom = atom(m_connection, "_NET_SYSTEM_TRAY_S0");
    }
    ~Screen() { xcb_disconnect(m_connection); }

    bool trayHostRunning()
    {
        xcb_get_selection_owner_reply_t *reply = xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, m_trayAtom), nullptr);
        const bool running = reply && reply->owner != XCB_WINDOW_NONE;
        free(reply);
        return running;
    }

    // Whether a window of `pid` is shown inside the tray (viewable, and not a top-level).
    bool trayIconShown(qint64 pid) { return search(m_root, pid, 0); }

private:
    bool search(xcb_window_t window, qint64 pid, int depth)
    {
        xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
        if (!tree)
            return false;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        const int count = xcb_query_tree_children_length(tree);
        bool found = false;
        for (int i = 0; i < count && !found; ++i) {
            if (depth > 0 && ownedBy(children[i], pid) && viewable(children[i]))
                found = true;
            else
                found = search(children[i], pid, depth + 1);
        }
        free(tree);
        return found;
    }

    bool ownedBy(xcb_window_t window, qint64 pid)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        const bool owned = reply && xcb_get_property_value_length(reply) == 4
                           && *static_cast<uint32_t *>(xcb_get_property_value(reply)) == pid;
        free(reply);
        return owned;
    }

    bool viewable(xcb_window_t window)
    {
        xcb_get_window_attributes_reply_t *reply = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool result = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        free(reply);
        return result;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = 0;
    xcb_atom_t m_trayAtom = 0;
};

qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// A store of `count` entries in ten groups, of every kind, each file, folder and application
// entry with a path of its own (so each needs its own icon lookup).
void writeStore(const TestHome &home, int count)
{
    const QString root = home.home() + QStringLiteral("/things");
    QList<ItemGroup> groups(count > 0 ? 10 : 0);
    QList<LaunchItem> items;
    for (int i = 0; i < count; ++i) {
        LaunchItem item;
        item.name = QStringLiteral("Entry %1").arg(i);
        switch (i % 4) {
        case 0:
            item.kind = LaunchKind::Terminal;
            item.workingDirectory = QStringLiteral("~/dev/project-%1").arg(i);
            item.command = QStringLiteral("make run");
            break;
        case 1:
            item.kind = LaunchKind::File;
            item.filePath = root + QStringLiteral("/note-%1.txt").arg(i);
            TestHome::writeFile(item.filePath, "note");
            break;
        case 2:
            item.kind = LaunchKind::File;
            item.filePath = root + QStringLiteral("/folder-%1").arg(i);
            QDir().mkpath(item.filePath);
            break;
        case 3:
            item.kind = LaunchKind::Application;
            item.appPath = root + QStringLiteral("/app-%1.desktop").arg(i);
            TestHome::writeFile(item.appPath, "[Desktop Entry]\nType=Application\nName=App\n"
                                              "Exec=true\nIcon=utilities-terminal\n");
            break;
        }
        if (i % 3 != 0)
            item.groupID = groups.at(i % 10).id;
        items.append(item);
    }
    TestHome::writeFile(home.dataHome() + QStringLiteral("/Zandrit/items.json"),
                        StoreFile::encode(groups, items));
}

struct Sample
{
    double ms;
    qint64 kib;
};

// Starts `program` in a fresh HOME holding a store of `entries` entries and waits for its
// tray icon; returns the time and memory then, or a negative time when it never showed.
Sample measure(Screen &screen, const QString &program, int entries)
{
    TestHome home;
    writeStore(home, entries);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    if (!process.waitForStarted(5000))
        return {-1, -1};
    Sample sample{-1, -1};
    while (timer.elapsed() < 20000) {
        if (screen.trayIconShown(process.processId())) {
            sample = {timer.nsecsElapsed() / 1e6, residentKiB(process.processId())};
            break;
        }
        QThread::usleep(500);
    }
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return sample;
}

int underVirtualDisplay(char *self, int argc, char *argv[])
{
    std::vector<char *> arguments = {const_cast<char *>("xvfb-run"),
                                     const_cast<char *>("-a"),
                                     const_cast<char *>("-s"),
                                     const_cast<char *>("-screen 0 1280x1024x24 -nolisten tcp"),
                                     const_cast<char *>("dbus-run-session"),
                                     const_cast<char *>("--"),
                                     self};
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    execvp("xvfb-run", arguments.data());
    std::perror("xvfb-run");
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return underVirtualDisplay(argv[0], argc, argv);
    qputenv("QT_QPA_PLATFORM", "xcb");
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;

    Screen screen;
    QProcess trayer;
    trayer.start(QStringLiteral("trayer"),
                 {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                  QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                  QStringLiteral("--height"), QStringLiteral("24")});
    QElapsedTimer wait;
    wait.start();
    while (!screen.trayHostRunning() && wait.elapsed() < 10000)
        QThread::msleep(10);
    if (!screen.trayHostRunning()) {
        std::fprintf(stderr, "no tray host (is trayer installed?)\n");
        return 1;
    }

    struct Case
    {
        const char *label;
        QString program;
        int entries;
    };
    const QList<Case> cases = {
        {"Qt tray icon only (floor)", QStringLiteral(ZANDRIT_TRAYMIN), 0},
        {"zandrit, 0 entries", QStringLiteral(ZANDRIT_PROGRAM), 0},
        {"zandrit, 500 entries", QStringLiteral(ZANDRIT_PROGRAM), 500},
    };
    std::printf("start until the tray icon is shown, %d rounds each (median, min..max)\n", rounds);
    std::printf("%-28s %24s %14s\n", "", "time (ms)", "RSS (MiB)");
    for (const Case &c : cases) {
        QList<Sample> samples;
        for (int i = 0; i < rounds; ++i) {
            const Sample sample = measure(screen, c.program, c.entries);
            if (sample.ms < 0) {
                std::fprintf(stderr, "%s: the tray icon never showed\n", c.label);
                return 1;
            }
            samples.append(sample);
        }
        std::sort(samples.begin(), samples.end(),
                  [](const Sample &a, const Sample &b) { return a.ms < b.ms; });
        QList<qint64> memory;
        for (const Sample &sample : samples)
            memory.append(sample.kib);
        std::sort(memory.begin(), memory.end());
        std::printf("%-28s %8.1f (%6.1f..%6.1f) %14.1f\n", c.label, samples.at(rounds / 2).ms,
                    samples.first().ms, samples.last().ms, memory.at(rounds / 2) / 1024.0);
    }
    trayer.terminate();
    trayer.waitForFinished(5000);
    return 0;
}
