// Prints the time of one widget feed write (WidgetSync::sync) for 200 and 1,000 entries (or the
// counts given: bench_widgetsync [rounds] [entries...]), each beside its floors measured in the
// same rounds:
//   - after a one-character name change, the icons on disk current and known to this process
//     from an earlier call (their files changed more than a second before): the sync the editor
//     causes at every keystroke;
//   - the same, but the first call after every icon file was written anew (each is read back
//     once and compared, as after the start's first write);
//   - into an icons folder emptied before the call (every icon written, as at the very first
//     start);
//   - floors: the feed document alone, already encoded, written atomically (what a sync must
//     write whatever it keeps); every file of the container (icons and document, the same
//     bytes) written plainly as new files into an empty folder beside it, without encoding and
//     without an atomic replace;
//   - parts of the sync: the feed document encoded; every icon file read back (what comparing
//     them with the encoded icons costs).

#include "core/widgetsync.h"

#include "benchtiming.h"
#include "common/atomicfile.h"
#include "platform/fileicons.h"
#include "support/capturinglog.h"
#include "support/feedcontainer.h"
#include "support/recordingwidgetcenter.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QThread>
#include <cstdio>

namespace {

// A mix of the three kinds: terminals (the default terminal's icon), files of a few types, and
// the installed applications.
QList<LaunchItem> entries(int count, const QString &home)
{
    const QStringList apps = QDir(QStringLiteral("/usr/share/applications"))
                                 .entryList({QStringLiteral("*.desktop")}, QDir::Files);
    const QStringList suffixes = {QStringLiteral("txt"), QStringLiteral("pdf"),
                                  QStringLiteral("png"), QStringLiteral("sh")};
    QList<LaunchItem> items;
    for (int i = 0; i < count; ++i) {
        LaunchItem item;
        item.name = QStringLiteral("Eintrag %1").arg(i);
        if (i % 3 == 0) {
            item.kind = LaunchKind::Terminal;
            item.command = QStringLiteral("make run-%1").arg(i);
            item.workingDirectory = home + QStringLiteral("/dev/p%1").arg(i);
        } else if (i % 3 == 1 || apps.isEmpty()) {
            item.kind = LaunchKind::File;
            item.filePath = home + QStringLiteral("/files/f%1.").arg(i) + suffixes.at(i % 4);
            TestHome::writeFile(item.filePath, "x");
        } else {
            item.kind = LaunchKind::Application;
            item.appPath = QStringLiteral("/usr/share/applications/") + apps.at(i % apps.size());
        }
        items.append(item);
    }
    return items;
}

void emptyIconsFolder()
{
    for (const QString &name : FeedContainer::iconNames())
        QFile::remove(FeedContainer::iconsFolder() + QLatin1Char('/') + name);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TestHome home;
    CapturingLog log;
    RecordingWidgetCenter center;
    FileIcons::shared();
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    QList<int> counts;
    for (int i = 2; i < argc; ++i)
        counts.append(std::max(1, atoi(argv[i])));
    if (counts.isEmpty())
        counts = {200, 1000};

    std::printf("one WidgetSync::sync, median of %d interleaved rounds (ms)\n", rounds);
    std::printf("%7s | %11s %11s %11s | %11s %11s | %11s %11s | %7s %9s\n", "", "sync after",
                "1st after", "sync into", "floor: feed", "floor: all", "part: feed", "part: icons",
                "", "");
    std::printf("%7s | %11s %11s %11s | %11s %11s | %11s %11s | %7s %9s\n", "entries", "rename",
                "icons made", "empty icons", "doc atomic", "files plain", "doc encoded",
                "read back", "files", "bytes");
    for (const int count : std::as_const(counts)) {
        QList<LaunchItem> items = entries(count, home.home());
        WidgetSync::sync({}, items);
        if (!log.lines.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(log.lines.join(QLatin1Char('\n'))));
            return 1;
        }

        // One sample of each per round, so that a change in the machine's load hits all alike.
        QList<double> rename, firstAfterWrite, empty, feedFloor, plainFloor, encode, readBack;
        qint64 bytes = 0;
        qsizetype files = 0;
        const QString floorFolder = home.path() + QStringLiteral("/floor");
        for (int round = 0; round < rounds; ++round) {
            emptyIconsFolder();
            empty.append(BenchTiming::ms([&] { WidgetSync::sync({}, items); }));

            // The icon files are taken as known once they changed more than a second before.
            QThread::msleep(1100);
            items[count / 2].name += QLatin1Char('x');
            firstAfterWrite.append(BenchTiming::ms([&] { WidgetSync::sync({}, items); }));
            items[count / 2].name += QLatin1Char('x');
            rename.append(BenchTiming::ms([&] { WidgetSync::sync({}, items); }));

            // The same files with the same bytes, already encoded.
            QList<std::pair<QString, QByteArray>> icons;
            for (const QString &name : FeedContainer::iconNames()) {
                const QString path = FeedContainer::iconsFolder() + QLatin1Char('/') + name;
                icons.append({name, TestHome::readFile(path)});
            }
            const QByteArray feed = FeedContainer::feedBytes();
            files = icons.size() + 1;
            bytes = feed.size();
            for (const auto &icon : std::as_const(icons))
                bytes += icon.second.size();

            feedFloor.append(
                BenchTiming::ms([&] { AtomicFile::write(FeedContainer::feedPath(), feed); }));
            // New files: rewriting a file in place makes ext4 flush it at once (auto_da_alloc).
            QDir(floorFolder).removeRecursively();
            QDir().mkpath(floorFolder + QStringLiteral("/icons"));
            plainFloor.append(BenchTiming::ms([&] {
                for (const auto &file : std::as_const(icons)) {
                    QFile out(floorFolder + QStringLiteral("/icons/") + file.first);
                    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
                    out.write(file.second);
                }
                QFile out(floorFolder + QStringLiteral("/widget-data.json"));
                out.open(QIODevice::WriteOnly | QIODevice::Truncate);
                out.write(feed);
            }));
            const auto data = FeedContainer::feed();
            encode.append(BenchTiming::ms([&] { (void)data->encode(); }));
            readBack.append(BenchTiming::ms([&] {
                for (const auto &file : std::as_const(icons))
                    (void)TestHome::readFile(FeedContainer::iconsFolder() + QLatin1Char('/')
                                             + file.first);
            }));
        }
        std::printf("%7d | %11.2f %11.2f %11.2f | %11.2f %11.2f | %11.2f %11.2f | %7lld %9lld\n",
                    count, BenchTiming::median(rename), BenchTiming::median(firstAfterWrite),
                    BenchTiming::median(empty), BenchTiming::median(feedFloor),
                    BenchTiming::median(plainFloor), BenchTiming::median(encode),
                    BenchTiming::median(readBack), static_cast<long long>(files),
                    static_cast<long long>(bytes));
    }
    return 0;
}
