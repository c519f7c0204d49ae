// Prints the time of one widget feed write for 10, 100 and 1,000 entries, split into drawing and
// PNG-encoding the icons and writing the files, beside the floor of writing the same files (the
// same bytes) without any encoding: once atomically as the writer does, once plainly.

#include "core/widgetsync.h"

#include "common/atomicfile.h"
#include "core/iconcache.h"
#include "platform/fileicons.h"
#include "support/capturinglog.h"
#include "support/feedcontainer.h"
#include "support/recordingwidgetcenter.h"
#include "support/testhome.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int rounds = 7;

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

QByteArray png(const LaunchItem &item)
{
    const QImage image = IconCache::bitmap(IconCache::icon(item.iconSourcePath(), 128), 128);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// The middle one of the samples.
double medianMs(QList<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.at(samples.size() / 2);
}

template <typename Step>
double timeMs(Step step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return timer.nsecsElapsed() / 1e6;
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

    std::printf("one WidgetSync::sync, median of %d rounds after a first call that fills the icon "
                "cache (ms)\n",
                rounds);
    std::printf("%8s %9s %13s %11s %8s | %16s %14s %12s\n", "entries", "sync", "draw+PNG",
                "of which PNG", "rest", "floor: atomic", "floor: plain", "bytes");
    for (const int count : {10, 100, 1000}) {
        const QList<LaunchItem> items = entries(count, home.home());
        WidgetSync::sync({}, items);
        if (!log.lines.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(log.lines.join(QLatin1Char('\n'))));
            return 1;
        }

        QList<QImage> images;
        for (const LaunchItem &item : items)
            images.append(IconCache::bitmap(IconCache::icon(item.iconSourcePath(), 128), 128));
        // The same files with the same bytes, already encoded.
        QList<QPair<QString, QByteArray>> files;
        qint64 bytes = 0;
        for (const QString &name : FeedContainer::iconNames()) {
            const QString path = FeedContainer::iconsFolder() + QLatin1Char('/') + name;
            files.append({path, TestHome::readFile(path)});
        }
        files.append({FeedContainer::feedPath(), FeedContainer::feedBytes()});
        for (const auto &file : std::as_const(files))
            bytes += file.second.size();

        // One sample of each per round, so that a change in the machine's load hits all alike.
        QList<double> sync, encode, pngOnly, atomic, plain;
        for (int round = 0; round < rounds; ++round) {
            sync.append(timeMs([&] { WidgetSync::sync({}, items); }));
            encode.append(timeMs([&] {
                for (const LaunchItem &item : items)
                    (void)png(item);
            }));
            pngOnly.append(timeMs([&] {
                for (const QImage &image : std::as_const(images)) {
                    QByteArray data;
                    QBuffer buffer(&data);
                    buffer.open(QIODevice::WriteOnly);
                    image.save(&buffer, "PNG");
                }
            }));
            atomic.append(timeMs([&] {
                for (const auto &file : std::as_const(files))
                    AtomicFile::write(file.first, file.second);
            }));
            plain.append(timeMs([&] {
                for (const auto &file : std::as_const(files)) {
                    QFile out(file.first);
                    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
                    out.write(file.second);
                }
            }));
        }
        const double syncMs = medianMs(sync);
        const double encodeMs = medianMs(encode);
        const double pngOnlyMs = medianMs(pngOnly);
        const double atomicMs = medianMs(atomic);
        const double plainMs = medianMs(plain);

        std::printf("%8d %9.2f %13.2f %11.2f %8.2f | %16.2f %14.2f %12lld\n", count, syncMs,
                    encodeMs, pngOnlyMs, syncMs - encodeMs - atomicMs, atomicMs, plainMs,
                    static_cast<long long>(bytes));
    }
    std::printf("draw+PNG: the icons drawn from the cache at 128 x 128 and encoded; rest: sync "
                "less draw+PNG and the atomic floor (entries, pruning, JSON, look-ups, noise)\n");
    return 0;
}
