// Prints what one change of a store of 1,000 entries costs, end to end (the assignment with
// everything it sets off: hot keys re-checked, the store file saved, the widget feed written, the
// git refresh asked for), beside its floor: writing the two files that must change, the store
// file and the feed document, already encoded, atomically. The parts of the figure follow it.

#include "core/store.h"

#include "benchentries.h"
#include "benchtiming.h"
#include "common/atomicfile.h"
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
#include <cstdio>

namespace {

constexpr int entryCount = 1000;

// The benchmarks' mix of entries (see BenchEntries); every tenth entry has a hot key.
QList<LaunchItem> entries(const TestHome &home, const QList<ItemGroup> &groups)
{
    QList<LaunchItem> items =
        BenchEntries::make(home.home() + QStringLiteral("/things"), entryCount, groups);
    for (int i = 0; i < entryCount; i += 10)
        items[i].shortcut = KeyCombo{i % 50, 256};
    return items;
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
    const QList<LaunchItem> items = entries(home, groups);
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

    // The parts and the floor, measured on the lists of the moment. The store file's bytes go to
    // a file beside it: the store keeps its own file to itself and would take a write there for
    // a hand edit.
    const QString floorPath = QFileInfo(path).absolutePath() + QStringLiteral("/floor-items.json");
    const auto encodeAndSave = [&] {
        AtomicFile::write(floorPath, StoreFile::encode(store.groups(), store.items()));
    };
    const auto feedOnly = [&] { WidgetSync::sync(store.groups(), store.items()); };
    QByteArray feedBytes;
    const auto floor = [&] {
        AtomicFile::write(floorPath, StoreFile::encode(store.groups(), store.items()));
        AtomicFile::write(feedPath, feedBytes);
    };

    QList<QList<double>> samples(changes.size());
    QList<double> saveSamples, feedSamples, floorSamples;
    for (const auto &change : changes) // once each, so that every round starts alike
        change.second();
    for (int round = 0; round < rounds; ++round) {
        for (qsizetype c = 0; c < changes.size(); ++c)
            samples[c].append(BenchTiming::ms(changes.at(c).second));
        feedBytes = TestHome::readFile(feedPath);
        saveSamples.append(BenchTiming::ms(encodeAndSave));
        feedSamples.append(BenchTiming::ms(feedOnly));
        floorSamples.append(BenchTiming::ms(floor));
    }
    if (!log.lines.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(log.lines.join(QLatin1Char('\n'))));
        return 1;
    }

    std::printf("store of %d entries in %lld groups (%lld bytes), median of %d interleaved "
                "rounds (ms)\n",
                entryCount, static_cast<long long>(groups.size()),
                static_cast<long long>(TestHome::readFile(path).size()), rounds);
    std::printf("  %-66s %8.2f\n",
                "store made (read, decode, bind 1,000 hot keys, save, feed written, 3 runs)",
                BenchTiming::median(startSamples));
    std::printf(
        "  each change, everything included (hot keys, save, feed written, git refresh):\n");
    for (qsizetype c = 0; c < changes.size(); ++c)
        std::printf("    %-64s %8.2f\n", changes.at(c).first, BenchTiming::median(samples.at(c)));
    std::printf("  %-66s %8.2f\n",
                "floor: store file encoded + saved, feed document saved (atomic)",
                BenchTiming::median(floorSamples));
    std::printf("  parts: %-59s %8.2f\n", "store file encoded + saved (atomic)",
                BenchTiming::median(saveSamples));
    std::printf("  parts: %-59s %8.2f\n", "feed written (WidgetSync::sync, nothing changed)",
                BenchTiming::median(feedSamples));
    return 0;
}
