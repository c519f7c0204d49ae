// Prints the time from the start of a process until its tray icon is shown in a real tray host
// (trayer), its resident memory at that moment and 2 s later: zandrit with a store of 0 and of
// 1,000 entries (or the counts given; every twentieth entry has a hot key), beside a Qt program that shows nothing but a tray icon
// (the floor), in interleaved rounds. For zandrit also the time until its first widget feed is
// written (every icon file written into a fresh container, after the tray icon) with the
// resident memory then, and one entry added while it runs: from the start of a second
// `zandrit <file>` (which hands the file over to the running one) until the rewritten feed lists
// the new entry; the zandrit row of 0 entries is the floor of that hand-over. The peak resident
// memory is read at the end, after the added entry.
//
// Needs an X display; without one it runs itself under xvfb-run and dbus-run-session.
// Usage: bench_tray [rounds] [entries...]   (default: 7 rounds, 0 and 1,000 entries)

#include "benchentries.h"
#include "buildsettings.h"
#include "core/storefile.h"
#include "support/testhome.h"
#include "virtualdisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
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

// A value in KiB of /proc/<pid>/status: "VmRSS" (resident now) or "VmHWM" (the peak).
qint64 statusKiB(qint64 pid, const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// A store of `count` entries in ten groups (see BenchEntries), every twentieth with a hot key.
void writeStore(const TestHome &home, int count)
{
    const QList<ItemGroup> groups(count > 0 ? 10 : 0);
    QList<LaunchItem> items =
        BenchEntries::make(home.home() + QStringLiteral("/things"), count, groups);
    for (qsizetype i = 0; i < items.size(); i += 20)
        items[i].shortcut = KeyCombo{i / 20 % 40, 256};
    TestHome::writeFile(home.dataHome() + QStringLiteral("/Zandrit/items.json"),
                        StoreFile::encode(groups, items));
}

struct Sample
{
    double trayMs = -1;
    qint64 trayKiB = -1;
    qint64 settledKiB = -1; // 2 s after the tray icon
    double feedMs = -1;
    qint64 feedKiB = -1;
    double addMs = -1;
    qint64 peakKiB = -1; // at the end
};

// The feed file's inode and modification time, to notice its atomic replacement.
QPair<quint64, qint64> feedStamp(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {0, 0};
    return {quint64(info.st_ino), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

// Starts `program` in a fresh HOME holding a store of `entries` entries and waits for its
// tray icon, then 2 s more, and (with `feed`) for its feed file and one entry handed over;
// returns the times and memory then, or a negative time for what never came.
Sample measure(Screen &screen, const QString &program, int entries, bool feed)
{
    TestHome home;
    writeStore(home, entries);
    const QString feedPath = home.dataHome() + QLatin1Char('/')
                             + QString::fromUtf8(BuildSettings::appGroup)
                             + QStringLiteral("/widget-data.json");
    const QString addedFile = home.home() + QStringLiteral("/added-entry.txt");
    TestHome::writeFile(addedFile, "added");
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    if (!process.waitForStarted(5000))
        return {};
    const qint64 pid = process.processId();
    Sample sample;
    const qint64 limit = 20000 + entries;
    while (timer.elapsed() < limit) {
        if (screen.trayIconShown(pid)) {
            sample.trayMs = timer.nsecsElapsed() / 1e6;
            sample.trayKiB = statusKiB(pid, "VmRSS");
            break;
        }
        QThread::usleep(500);
    }
    const auto settle = [&] {
        if (sample.settledKiB < 0 && timer.nsecsElapsed() / 1e6 >= sample.trayMs + 2000)
            sample.settledKiB = statusKiB(pid, "VmRSS");
    };
    while (feed && sample.trayMs >= 0 && timer.elapsed() < 10 * limit) {
        settle();
        if (QFile::exists(feedPath)) {
            sample.feedMs = timer.nsecsElapsed() / 1e6;
            sample.feedKiB = statusKiB(pid, "VmRSS");
            break;
        }
        QThread::usleep(500);
    }
    while (sample.trayMs >= 0 && sample.settledKiB < 0) {
        settle();
        QThread::usleep(500);
    }
    if (feed && sample.feedMs >= 0) {
        const auto before = feedStamp(feedPath);
        QElapsedTimer addTimer;
        addTimer.start();
        QProcess adder;
        adder.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        adder.setStandardErrorFile(QProcess::nullDevice());
        adder.start(program, {addedFile});
        auto seen = before;
        while (addTimer.elapsed() < 10 * limit) {
            const auto now = feedStamp(feedPath);
            if (now != seen) {
                seen = now;
                if (TestHome::readFile(feedPath).contains("added-entry.txt")) {
                    sample.addMs = addTimer.nsecsElapsed() / 1e6;
                    break;
                }
            }
            QThread::usleep(500);
        }
        adder.waitForFinished(5000);
    }
    sample.peakKiB = statusKiB(pid, "VmHWM");
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return sample;
}

} // namespace

int main(int argc, char *argv[])
{
    if (!VirtualDisplay::available())
        return VirtualDisplay::rerunUnder(argv[0], argc, argv);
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
        QString label;
        QString program;
        int entries;
        bool feed;
        QList<Sample> samples;
    };
    QList<Case> cases = {{QStringLiteral("Qt tray icon only (floor)"),
                          QStringLiteral(ZANDRIT_TRAYMIN),
                          0,
                          false,
                          {}}};
    QList<int> counts;
    for (int i = 2; i < argc; ++i)
        counts.append(atoi(argv[i]));
    if (counts.isEmpty())
        counts = {0, 1000};
    for (int count : std::as_const(counts))
        cases.append({QStringLiteral("zandrit, %1 entries").arg(count),
                      QStringLiteral(ZANDRIT_PROGRAM),
                      count,
                      true,
                      {}});

    // One start of each per round, so that a change in the machine's load hits all alike.
    for (int round = 0; round < rounds; ++round) {
        for (Case &c : cases) {
            const Sample sample = measure(screen, c.program, c.entries, c.feed);
            if (sample.trayMs < 0 || (c.feed && (sample.feedMs < 0 || sample.addMs < 0))) {
                std::fprintf(stderr, "%s: the tray icon, the feed or the added entry never "
                                     "showed\n",
                             qPrintable(c.label));
                return 1;
            }
            c.samples.append(sample);
        }
    }

    const auto median = [](const QList<Sample> &samples, auto field) {
        QList<double> values;
        for (const Sample &sample : samples)
            values.append(double(sample.*field));
        std::sort(values.begin(), values.end());
        return values.at(values.size() / 2);
    };
    const auto range = [](const QList<Sample> &samples, auto field) {
        QList<double> values;
        for (const Sample &sample : samples)
            values.append(double(sample.*field));
        std::sort(values.begin(), values.end());
        return std::make_pair(values.first(), values.last());
    };
    std::printf("start of a process in a fresh HOME, %d interleaved rounds, medians (min..max)\n",
                rounds);
    std::printf("%-26s | %24s %9s %9s | %24s %9s | %9s %9s\n", "", "until tray icon (ms)",
                "RSS (MiB)", "+2 s", "until feed written (ms)", "RSS (MiB)", "add (ms)",
                "peak");
    const double floorMs = median(cases.first().samples, &Sample::trayMs);
    const double floorMiB = median(cases.first().samples, &Sample::trayKiB) / 1024.0;
    const double floorSettledMiB = median(cases.first().samples, &Sample::settledKiB) / 1024.0;
    for (const Case &c : std::as_const(cases)) {
        const auto tray = range(c.samples, &Sample::trayMs);
        std::printf("%-26s | %8.1f (%6.1f..%6.1f) %9.1f %9.1f", qPrintable(c.label),
                    median(c.samples, &Sample::trayMs), tray.first, tray.second,
                    median(c.samples, &Sample::trayKiB) / 1024.0,
                    median(c.samples, &Sample::settledKiB) / 1024.0);
        if (c.feed) {
            const auto feed = range(c.samples, &Sample::feedMs);
            std::printf(" | %8.1f (%6.1f..%6.1f) %9.1f | %9.1f %9.1f",
                        median(c.samples, &Sample::feedMs), feed.first, feed.second,
                        median(c.samples, &Sample::feedKiB) / 1024.0,
                        median(c.samples, &Sample::addMs),
                        median(c.samples, &Sample::peakKiB) / 1024.0);
        }
        std::printf("\n");
    }
    for (qsizetype i = 1; i < cases.size(); ++i) {
        const Case &c = cases.at(i);
        std::printf("%s: tray icon %.2f x the floor's time, %+.1f MiB beside it at the icon and "
                    "%+.1f MiB 2 s later\n",
                    qPrintable(c.label), median(c.samples, &Sample::trayMs) / floorMs,
                    median(c.samples, &Sample::trayKiB) / 1024.0 - floorMiB,
                    median(c.samples, &Sample::settledKiB) / 1024.0 - floorSettledMiB);
    }
    std::printf("goals: 2 s after the icon at most 15 MiB over the floor with 1,000 entries; "
                "with 100,000 entries the first feed within 10 s, peak at most 300 MiB, one "
                "added entry within 1 s\n");
    trayer.terminate();
    trayer.waitForFinished(5000);
    return 0;
}
