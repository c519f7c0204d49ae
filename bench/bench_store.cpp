// Prints what one change of a store of 1,000 entries costs, end to end (the assignment with
// everything it sets off: hot keys re-checked, the store file saved, the widget feed written, the
// git refresh asked for), beside its floor: the two files that must change, the store file and
// the feed document, written plainly with the bytes they have after the change (already
// encoded: write, fdatasync, rename, nothing else). The parts of the figure follow it.
//
// Then the load of a store file of 1,000 and of 10,000 entries (read and decoded into entries
// and groups) beside its floor: python3's json.load of the same file (read and parsed into
// dicts and lists), timed inside python.
//
// Usage: bench_store [rounds]   (default 15)

#include "core/store.h"

#include "benchentries.h"
#include "benchfloor.h"
#include "benchtiming.h"
#include "common/atomicfile.h"
#include "common/safefile.h"
#include "core/storedisk.h"
#include "core/storefile.h"
#include "core/widgetsync.h"
#include "platform/fileicons.h"
#include "shared/widgetshared.h"
#include "support/capturinglog.h"
#include "support/recordingwidgetcenter.h"
#include "support/testhome.h"
#include "support/testhotkeys.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <cstdio>

namespace {

constexpr int entryCount = 1000;

// The benchmarks' mix of entries (see BenchEntries); every tenth entry has a hot key.
QList<LaunchItem> withHotKeys(QList<LaunchItem> items)
{
    for (qsizetype i = 0; i < items.size(); i += 10)
        items[i].shortcut = KeyCombo{i % 50, 256};
    return items;
}

// The median time of `runs` json.load() calls of python3 on the file at `path`, in ms, timed
// inside python (its start is not counted); -1 when python3 cannot run.
double pythonLoadMs(const QString &path, int runs)
{
    const QString script = QStringLiteral(
        "import json, sys, time\n"
        "path, runs = sys.argv[1], int(sys.argv[2])\n"
        "times = []\n"
        "for i in range(runs + 1):\n"
        "    start = time.perf_counter()\n"
        "    with open(path, 'rb') as f:\n"
        "        json.load(f)\n"
        "    times.append((time.perf_counter() - start) * 1000)\n"
        "times = sorted(times[1:])\n"
        "print(times[len(times) // 2])\n");
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), script, path, QString::number(runs)});
    if (!python.waitForFinished(600000) || python.exitCode() != 0)
        return -1;
    bool ok = false;
    const double ms = python.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? ms : -1;
}

// What the store does with its file at its start before anything else: read it and decode it.
bool loadStoreFile(const QString &path)
{
    const SafeFile::Contents contents = SafeFile::read(path, StoreDisk::maxFileSize);
    return StoreFile::decode(contents.bytes).has_value();
}

struct LoadFigures
{
    double ours = 0;
    double python = 0;
    qsizetype bytes = 0;
};

// The load of a store file of `count` entries beside python3's json.load, in `rounds` rounds of
// 20 loads each, alternating; medians over all rounds.
LoadFigures measureLoad(const TestHome &home, int count, int rounds)
{
    const QList<ItemGroup> groups(10);
    const QString path = home.path() + QStringLiteral("/load-%1.json").arg(count);
    const QByteArray text = StoreFile::encode(
        groups, withHotKeys(BenchEntries::records(home.home() + QStringLiteral("/things"), count,
                                                  groups)));
    TestHome::writeFile(path, text);
    constexpr int runs = 20;
    QList<double> ours, python;
    if (!loadStoreFile(path))
        return {-1, -1, text.size()};
    for (int round = 0; round < rounds; ++round) {
        QList<double> samples;
        for (int i = 0; i < runs; ++i)
            samples.append(BenchTiming::ms([&] { loadStoreFile(path); }));
        ours.append(BenchTiming::median(samples));
        python.append(pythonLoadMs(path, runs));
    }
    return {BenchTiming::median(ours), BenchTiming::median(python), text.size()};
}

} // namespace

int main(int argc, char *argv[])
{
    // Every save also writes the widget feed, whose icons need a GUI application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TestHome home;
    TestHotKeys hotKeys;
    CapturingLog log;
    RecordingWidgetCenter center;
    FileIcons::shared();
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 15;

    QList<ItemGroup> groups(10);
    const QList<LaunchItem> items = withHotKeys(
        BenchEntries::make(home.home() + QStringLiteral("/things"), entryCount, groups));
    const QString path = Store::defaultFilePath();
    TestHome::writeFile(path, StoreFile::encode(groups, items));

    // The store as the application makes it at its start: load, bind the hot keys, save, feed.
    QList<double> startSamples;
    for (int i = 0; i < 3; ++i)
        startSamples.append(BenchTiming::ms([&] { Store store(path); }));

    Store store(path);
    const QString feedPath =
        WidgetShared::filePath(*WidgetShared::containerURL(), WidgetShared::feedFileName);
    int counter = 0;
    // One change after another, each a single assignment of a list that differs in one place.
    const QList<std::pair<const char *, std::function<void()>>> changes = {
        {"setItems: one name one character longer",
         [&] {
             QList<LaunchItem> next = store.items();
             next[500].name = QStringLiteral("Entry 500") + QString(++counter % 2, u'x');
             store.setItems(next);
         }},
        {"setItems: one entry added at the end",
         [&] {
             LaunchItem added;
             added.name = QStringLiteral("Added");
             store.setItems(store.items() + QList<LaunchItem>{added});
         }},
        {"setItems: the last entry removed",
         [&] { store.setItems(store.items().mid(0, store.items().size() - 1)); }},
        {"setItems: one hot key changed",
         [&] {
             QList<LaunchItem> next = store.items();
             next[20].shortcut = KeyCombo{++counter % 40, 4096};
             store.setItems(next);
         }},
        {"setGroups: one group renamed",
         [&] {
             QList<ItemGroup> next = store.groups();
             next[3].name = QStringLiteral("Gruppe %1").arg(++counter % 2);
             store.setGroups(next);
         }},
    };

    // The floor and the parts, measured on the files and lists of the moment. The store file's
    // bytes go to a file beside it: the store keeps its own file to itself and would take a
    // write there for a hand edit. The feed's bytes go beside the feed.
    const QString storeFloorPath =
        QFileInfo(path).absolutePath() + QStringLiteral("/floor-items.json");
    const QString feedFloorPath =
        QFileInfo(feedPath).absolutePath() + QStringLiteral("/floor-widget-data.json");
    QByteArray storeBytes, feedBytes;
    const auto floor = [&] {
        BenchFloor::plainWrite(storeFloorPath, storeBytes);
        BenchFloor::plainWrite(feedFloorPath, feedBytes);
    };
    const auto encodeAndSave = [&] {
        AtomicFile::write(storeFloorPath, StoreFile::encode(store.groups(), store.items()));
    };
    const auto encodeOnly = [&] { (void)StoreFile::encode(store.groups(), store.items()); };
    const auto feedOnly = [&] { WidgetSync::sync(store.groups(), store.items()); };

    QList<QList<double>> samples(changes.size());
    QList<double> floorSamples, encodeSamples, saveSamples, feedSamples;
    for (const auto &change : changes) // once each, so that every round starts alike
        change.second();
    for (int round = 0; round < rounds; ++round) {
        for (qsizetype c = 0; c < changes.size(); ++c)
            samples[c].append(BenchTiming::ms(changes.at(c).second));
        storeBytes = TestHome::readFile(path);
        feedBytes = TestHome::readFile(feedPath);
        floorSamples.append(BenchTiming::ms(floor));
        encodeSamples.append(BenchTiming::ms(encodeOnly));
        saveSamples.append(BenchTiming::ms(encodeAndSave));
        feedSamples.append(BenchTiming::ms(feedOnly));
    }
    if (!log.lines.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(log.lines.join(QLatin1Char('\n'))));
        return 1;
    }

    const double floorMs = BenchTiming::median(floorSamples);
    std::printf("store of %d entries in %lld groups (store file %lld bytes, feed %lld bytes), "
                "median of %d interleaved rounds (ms)\n",
                entryCount, static_cast<long long>(groups.size()),
                static_cast<long long>(storeBytes.size()),
                static_cast<long long>(feedBytes.size()), rounds);
    std::printf("  %-66s %8.2f\n",
                "store made (read, decode, bind 1,000 hot keys, save, feed written, 3 runs)",
                BenchTiming::median(startSamples));
    std::printf("  each change, everything included (hot keys, save, feed written, git "
                "refresh), and its multiple of the floor (goal: at most 3x):\n");
    for (qsizetype c = 0; c < changes.size(); ++c) {
        const double ms = BenchTiming::median(samples.at(c));
        std::printf("    %-64s %8.2f %6.1fx\n", changes.at(c).first, ms, ms / floorMs);
    }
    std::printf("  %-66s %8.2f\n",
                "floor: store file and feed written plainly (write, fdatasync, rename)", floorMs);
    std::printf("  parts: %-59s %8.2f\n", "store file encoded", BenchTiming::median(encodeSamples));
    std::printf("  parts: %-59s %8.2f\n", "store file encoded + saved (AtomicFile)",
                BenchTiming::median(saveSamples));
    std::printf("  parts: %-59s %8.2f\n", "feed written (WidgetSync::sync, nothing changed)",
                BenchTiming::median(feedSamples));

    std::printf("\nstore file loaded (read and decoded into entries and groups) beside python3's "
                "json.load of the same file (read and parsed), medians (ms); goal: at most 1.0x\n");
    for (const int count : {1000, 10000}) {
        const LoadFigures load = measureLoad(home, count, std::max(3, rounds / 3));
        std::printf("  %6d entries (%8lld bytes): %8.2f   floor: python3 json.load %8.2f  %5.2fx\n",
                    count, static_cast<long long>(load.bytes), load.ours, load.python,
                    load.ours / load.python);
    }
    return 0;
}
