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
#include <cstdio>

namespace {

constexpr int rounds = 5;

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

template <typename Step>
double meanMs(Step step)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        step();
    return timer.nsecsElapsed() / 1e6 / rounds;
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

    std::printf("one WidgetSync::sync, mean of %d rounds after a first call that fills the icon "
                "cache (ms)\n",
                rounds);
    std::printf("%8s %9s %13s %11s %8s | %16s %14s %12s\n", "entries", "sync", "draw+PNG",
                "of which PNG", "other", "floor: atomic", "floor: plain", "bytes");
    for (const int count : {10, 100, 1000}) {
        const QList<LaunchItem> items = entries(count, home.home());
        WidgetSync::sync({}, items);
        if (!log.lines.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(log.lines.join(QLatin1Char('\n'))));
            return 1;
        }

        const double syncMs = meanMs([&] { WidgetSync::sync({}, items); });
        const double encodeMs = meanMs([&] {
            for (const LaunchItem &item : items)
                (void)png(item);
        });
        QList<QImage> images;
        for (const LaunchItem &item : items)
            images.append(IconCache::bitmap(IconCache::icon(item.iconSourcePath(), 128), 128));
        const double pngOnlyMs = meanMs([&] {
            for (const QImage &image : images) {
                QByteArray data;
                QBuffer buffer(&data);
                buffer.open(QIODevice::WriteOnly);
                image.save(&buffer, "PNG");
            }
        });

        // The same files with the same bytes, already encoded.
        QList<QPair<QString, QByteArray>> files;
        qint64 bytes = 0;
        for (const QString &name : FeedContainer::iconNames())
            files.append(
                {FeedContainer::iconsFolder() + QLatin1Char('/') + name,
                 TestHome::readFile(FeedContainer::iconsFolder() + QLatin1Char('/') + name)});
        files.append({FeedContainer::feedPath(), FeedContainer::feedBytes()});
        for (const auto &file : std::as_const(files))
            bytes += file.second.size();
        const double atomicMs = meanMs([&] {
            for (const auto &file : std::as_const(files))
                AtomicFile::write(file.first, file.second);
        });
        const double plainMs = meanMs([&] {
            for (const auto &file : std::as_const(files)) {
                QFile out(file.first);
                out.open(QIODevice::WriteOnly | QIODevice::Truncate);
                out.write(file.second);
            }
        });

        std::printf("%8d %9.2f %13.2f %11.2f %8.2f | %16.2f %14.2f %12lld\n", count, syncMs,
                    encodeMs, pngOnlyMs, syncMs - encodeMs - atomicMs, atomicMs, plainMs,
                    static_cast<long long>(bytes));
    }
    std::printf("draw+PNG: the icons drawn from the cache at 128 x 128 and encoded; other: sync "
                "less draw+PNG and the atomic floor (entries, pruning, JSON, look-ups)\n");
    return 0;
}
