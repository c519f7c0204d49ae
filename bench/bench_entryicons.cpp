// Prints the time of the per-entry look-ups that every widget feed write makes, for the
// benchmark's store (a quarter each terminals, text files, folders and applications, each with a
// file, folder or desktop entry of its own), beside the floor of one stat() of each entry's
// path measured in the same rounds:
//   - first look: IconCache::icon at 128 points and RunningMonitor::isRunning of every entry,
//     with the icon cache emptied before (every key made anew, as at the start);
//   - again: the same calls with everything known, and IconCache::retainFor of the entries (what
//     each store change repeats);
//   - the first look is made once per process for the running state (its answers are kept for
//     the process): its first round is printed on its own.
// Usage: bench_entryicons [entries] [rounds]   (default: 100,000 entries, 3 rounds)

#include "benchentries.h"
#include "benchtiming.h"
#include "core/iconcache.h"
#include "core/runningmonitor.h"
#include "platform/fileicons.h"
#include "support/testhome.h"

#include <QApplication>
#include <cstdio>
#include <sys/stat.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 3;
    TestHome home;
    const QList<LaunchItem> items = BenchEntries::make(home.home() + QStringLiteral("/e"), count, {});
    FileIcons::shared();

    QList<QByteArray> paths;
    for (const LaunchItem &item : items)
        paths.append(QFile::encodeName(item.iconSourcePath()));
    const auto lookAll = [&] {
        int running = 0;
        for (const LaunchItem &item : items) {
            running += RunningMonitor::isRunning(item);
            IconCache::icon(item.iconSourcePath(), 128);
        }
        return running;
    };
    QList<double> first, again, floor;
    double veryFirst = 0;
    for (int round = 0; round < rounds; ++round) {
        IconCache::retain({});
        const double t = BenchTiming::ms(lookAll);
        if (round == 0)
            veryFirst = t;
        else
            first.append(t);
        again.append(BenchTiming::ms([&] {
            lookAll();
            IconCache::retainFor(items);
        }));
        floor.append(BenchTiming::ms([&] {
            struct stat st;
            for (const QByteArray &path : paths)
                ::stat(path.constData(), &st);
        }));
    }
    std::printf("%d entries, %d rounds, medians (ms)\n", count, rounds);
    std::printf("  first look of the process (icon + running state, all made)  %10.2f\n", veryFirst);
    if (!first.isEmpty())
        std::printf("  first look, icon cache emptied (running state known)      %10.2f\n",
                    BenchTiming::median(first));
    std::printf("  again, all known (icon + running state + retainFor)          %10.2f\n",
                BenchTiming::median(again));
    std::printf("  floor: one stat() of each entry's icon path                   %10.2f\n",
                BenchTiming::median(floor));
    std::printf("  icon cache: %lld keys, %lld pictures\n", (long long)IconCache::count(),
                (long long)IconCache::pictureCount());
    return 0;
}
