// Prints how long the widget host takes to lay out and paint one extra-large widget (768 × 382
// points) into an image, beside the floor of painting only the widget's background into the
// same image, measured in the same run. Medians of interleaved rounds, after one warm-up round
// (which fills the process's caches of symbol images and dots).
//   flat:      40 tiles (27 icons, 13 rows) with chips and the full status: split layout
//   sectioned: 40 tiles in 10 groups, 2 of them collapsed, full status: planning + cards
//   icons:     40 application tiles, no chips, no system bar: the most icons a widget draws
// "build" is the style (fonts and colours from the palette and font) and the layout into a scene
// (planning included), "paint" the painting of that scene,
// "total" both.
// Then a redraw in the host's widget window (its layout into a scene and the window's
// bookkeeping, without painting), flat and sectioned entries in turn: while no screen reader has
// asked about the window, and after one has read its parts, when each redraw also retires the
// old accessible parts and makes the new ones (offscreen no accessibility bridge runs, so the
// announcements go nowhere and their D-Bus signals are not inside). Floor: the layout of the same
// entry into a scene alone.
// Then hostile feeds, read from a feed file as the host reads it (in a temporary HOME): entries,
// a group and a host whose names are 10 MB of text each (one feed per kind of name; the
// right-to-left name is Hebrew, 5 million characters of 2 bytes), and 100,000 groups without
// entries beside 1,000 entries (without a group: split layout; in the first group: sectioned).
// "render" is what the host does for one widget: the provider's entry, the layout into a scene
// and its painting at scale 1. "feed changed": the file was written anew before each render
// (two texts of the same feed in turn), so the entry reads and decodes it; its floor is reading
// and decoding the same file alone plus painting the background, in the same rounds. The version
// the new one replaced is freed when the host is back in its event loop, after drawing: after
// each render the posted events are handled, outside both figures, and "then freed" is how long
// that takes. "feed unchanged": the file stays as it was and was written long enough ago for its times to vouch
// for it (as after a tap, or at the next timeline), so the entry takes the feed decoded before;
// its floor is painting the background.
// "host peak" is the peak resident memory (VmHWM) of a fresh process that runs the widget host
// with four widgets placed (small, medium, large, extra large), each drawn once; its floors are
// a fresh process that only reads and decodes the same feed, and the same host with a feed of
// three ordinary entries.

#include "benchtiming.h"
#include "support/testhome.h"
#include "support/widgetcontainer.h"
#include "shared/widgetshared.h"
#include "support/widgetfixtures.h"
#include "widget/provider.h"
#include "widget/widgetfeed.h"
#include "widget/widgethost.h"
#include "widget/widgetsurface.h"
#include "widget/widgetwindow.h"
#include "widget/zandritwidgetview.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures
{
    std::vector<double> build, paint, total, floor;
};

void round(const ZandritWidgetView &view, const WidgetStyle &style, qreal ratio, Figures &figures)
{
    const QSize size = WidgetFamilies::size(view.family) * ratio;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);

    QElapsedTimer timer;
    timer.start();
    {
        QPainter painter(&image);
        painter.fillRect(QRectF(QPointF(0, 0), QSizeF(WidgetFamilies::size(view.family))),
                         style.background());
    }
    figures.floor.push_back(timer.nsecsElapsed() / 1e6);

    timer.restart();
    // As the host does for each entry: the style from the desktop's palette and font, then the
    // layout.
    const WidgetScene scene =
        view.scene(WidgetStyle(WidgetFixtures::lightPalette(), QGuiApplication::font()));
    const double built = timer.nsecsElapsed() / 1e6;
    timer.restart();
    {
        QPainter painter(&image);
        scene.paint(painter);
    }
    const double painted = timer.nsecsElapsed() / 1e6;
    figures.build.push_back(built);
    figures.paint.push_back(painted);
    figures.total.push_back(built + painted);
}

void measure(const char *label, const ZandritWidgetView &view, qreal ratio)
{
    const WidgetStyle style(WidgetFixtures::lightPalette(), QGuiApplication::font());
    Figures warmUp;
    round(view, style, ratio, warmUp);
    Figures figures;
    for (int i = 0; i < 60; ++i)
        round(view, style, ratio, figures);
    qsizetype drawn = 0;
    const WidgetScene scene = view.scene(style);
    for (const WidgetHotspot &hotspot : scene.hotspots())
        drawn += hotspot.role == WidgetHotspot::Role::Tile;
    std::printf("%-36s %2lld drawn, scale %.0f: total %6.2f ms (build %5.2f + paint %5.2f), "
                "first %6.2f ms; floor (background only) %5.2f ms\n",
                label, qlonglong(drawn), ratio, median(figures.total), median(figures.build),
                median(figures.paint), warmUp.total.front(), median(figures.floor));
}

// Medians over interleaved rounds of the two entries, after one warm-up round.
void measureRedraw(WidgetFamily family, const ZandritEntry &first, const ZandritEntry &second)
{
    WidgetWindow quiet(family, QPoint(0, 0));
    WidgetWindow read(family, QPoint(0, 0));
    read.showEntry(first);
    QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(&read);
    for (int i = 0; i < tree->childCount(); ++i)
        tree->child(i)->text(QAccessible::Name);
    const WidgetStyle style(quiet.view()->palette(), quiet.view()->font());

    std::vector<double> alone, withRead, floor;
    qsizetype parts = 0;
    QElapsedTimer timer;
    for (int round = 0; round <= 60; ++round) {
        for (const ZandritEntry *entry : {&first, &second}) {
            timer.start();
            quiet.showEntry(*entry);
            const double q = timer.nsecsElapsed() / 1e6;
            timer.restart();
            read.showEntry(*entry);
            const double r = timer.nsecsElapsed() / 1e6;
            parts = std::max<qsizetype>(parts, tree->childCount());
            timer.restart();
            const WidgetScene scene = ZandritWidgetView{family, *entry}.scene(style);
            const double f = timer.nsecsElapsed() / 1e6;
            if (round == 0)
                continue;
            alone.push_back(q);
            withRead.push_back(r);
            floor.push_back(f);
        }
    }
    std::printf(
        "redraw in the window, nobody asked        %6.3f ms; floor (layout alone) %6.3f ms\n",
        median(alone), median(floor));
    std::printf("redraw in the window, screen reader read  %6.3f ms (up to %lld parts renewed); "
                "floor (layout alone) %6.3f ms\n",
                median(withRead), qlonglong(parts), median(floor));
}

// ---- Hostile feeds ----

constexpr qsizetype tenMegabytes = 10 * 1000 * 1000;

// `unit` repeated to `bytes` bytes of UTF-8.
QString huge(const QString &unit, qsizetype bytes)
{
    return unit.repeated(bytes / unit.toUtf8().size());
}

QString hostileId(int n)
{
    return QStringLiteral("AAAAAAAA-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

QString hostileGroupId(int n)
{
    return QStringLiteral("11111111-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// Three ordinary entries, a group, a port and a host: the host's floor.
WidgetData ordinaryFeed()
{
    WidgetData feed;
    feed.groups = {FeedBuilder::group(hostileGroupId(1), QStringLiteral("Werkzeuge"),
                                      QStringLiteral("hammer"))};
    feed.items = {FeedBuilder::item(hostileId(1), QStringLiteral("Editor"), hostileGroupId(1)),
                  FeedBuilder::item(hostileId(2), QStringLiteral("Notizen")),
                  FeedBuilder::item(hostileId(3), QStringLiteral("Server starten"))};
    feed.items[0].isApp = true;
    feed.items[2].subtitle = QStringLiteral("~/dev/server");
    feed.items[2].branch = QStringLiteral("main");
    feed.status = FeedBuilder::onePort(8080, true);
    feed.status->hosts = {{QStringLiteral("intranet"), true, QStringLiteral("https://intranet")}};
    return feed;
}

WidgetData hostileFeed(const QString &kind)
{
    WidgetData feed = ordinaryFeed();
    if (kind == QLatin1String("entry"))
        feed.items[1].name = huge(QStringLiteral("Sehr langer Name "), tenMegabytes);
    else if (kind == QLatin1String("rtl"))
        feed.items[1].name = huge(QStringLiteral("שם ארוך מאוד "), tenMegabytes);
    else if (kind == QLatin1String("group"))
        feed.groups[0].name = huge(QStringLiteral("Gruppe "), tenMegabytes);
    else if (kind == QLatin1String("hostname"))
        feed.status->hosts[0].name = huge(QStringLiteral("host-"), tenMegabytes);
    else if (kind.startsWith(QLatin1String("groups"))) {
        // 100,000 groups without entries beside 1,000 entries.
        feed = WidgetData();
        for (int g = 1; g <= 100000; ++g)
            feed.groups.append(FeedBuilder::group(hostileGroupId(g), QStringLiteral("Gruppe %1").arg(g),
                                                  QStringLiteral("folder")));
        const bool grouped = kind == QLatin1String("groups-sectioned");
        for (int i = 1; i <= 1000; ++i) {
            feed.items.append(FeedBuilder::item(hostileId(i), QStringLiteral("Eintrag %1").arg(i),
                                                grouped ? hostileGroupId(1) : QString()));
            feed.items.last().isApp = i % 3 != 0;
        }
        // The empty groups come first, the one with entries last.
        if (grouped)
            std::rotate(feed.groups.begin(), feed.groups.begin() + 1, feed.groups.end());
        feed.status = FeedBuilder::onePort(8080, true);
    }
    return feed;
}

// The peak resident memory of this process, in MiB.
double peakMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// In a child process (the environment of the parent's temporary HOME): the widget host with
// its placed widgets, each drawn; or the feed read alone. Prints the peak memory.
int child(const QString &mode)
{
    if (mode == QLatin1String("--read")) {
        const WidgetData feed = WidgetFeed::read();
        std::printf("%.1f %lld\n", peakMiB(), qlonglong(feed.items.size()));
        return 0;
    }
    WidgetHost host;
    host.start();
    for (const PlacedWidget &widget : host.widgets())
        (void)host.window(widget.id)->view()->grab();
    std::printf("%.1f %lld\n", peakMiB(), qlonglong(host.widgets().size()));
    return 0;
}

double childPeak(const char *self, const QString &mode)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(QString::fromLocal8Bit(self), {mode});
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        return -1;
    return process.readAllStandardOutput().trimmed().split(' ').first().toDouble();
}

// The feed file as the host finds it, read and decoded without the host's cache.
WidgetData readAndDecode()
{
    const auto container = WidgetShared::containerURL();
    QFile file(WidgetShared::filePath(*container, WidgetShared::feedFileName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return WidgetData::decode(file.readAll()).value_or(WidgetData());
}

// Waits until the feed file's times vouch for its text, as they do for every feed that was
// written more than a moment ago.
void waitUntilSettled()
{
    const auto container = WidgetShared::containerURL();
    const QFileInfo info(WidgetShared::filePath(*container, WidgetShared::feedFileName));
    const QDateTime changed = std::max(info.metadataChangeTime(), info.lastModified());
    while (QDateTime::currentDateTime() < changed.addMSecs(WidgetFeed::defaultSettleMargin.count() + 100))
        QThread::msleep(100);
}

struct RenderFigures
{
    QList<double> total, entry, views, floor, freed;
};

void measureHostile(const char *self, const char *label, const QString &kind,
                    const QList<WidgetFamily> &families)
{
    // Two texts of the same feed (the second with a line break after it): each write of the
    // other one is a change of the file that the host reads and decodes anew.
    const QByteArray text = hostileFeed(kind).encode().value_or(QByteArray());
    const QByteArray texts[2] = {text, text + '\n'};
    const WidgetStyle style(WidgetFixtures::lightPalette(), QGuiApplication::font());
    const Provider provider;
    // What the host does for one widget: the provider's entry, the layout into a scene and its
    // painting at scale 1.
    const auto render = [&](WidgetFamily family, QImage &image, RenderFigures &figures) {
        QElapsedTimer timer;
        timer.start();
        const ZandritEntry built = provider.snapshot({}, family);
        const double e = timer.nsecsElapsed() / 1e6;
        timer.restart();
        const WidgetScene scene = ZandritWidgetView{family, built}.scene(style);
        QPainter painter(&image);
        scene.paint(painter);
        painter.end();
        const double v = timer.nsecsElapsed() / 1e6;
        figures.total.append(e + v);
        figures.entry.append(e);
        figures.views.append(v);
    };
    const auto background = [&](WidgetFamily family, QImage &image) {
        QPainter painter(&image);
        painter.fillRect(QRectF(QPointF(0, 0), QSizeF(WidgetFamilies::size(family))),
                         style.background());
    };
    const auto print = [&](WidgetFamily family, const char *what, const RenderFigures &figures,
                           const char *floor) {
        std::printf("%-40s %-10s %-16s render %8.2f ms (entry %8.2f + layout and paint %7.2f); "
                    "floor (%s) %8.2f ms\n",
                    label, qPrintable(WidgetFamilies::key(family)), what,
                    BenchTiming::median(figures.total), BenchTiming::median(figures.entry),
                    BenchTiming::median(figures.views), floor, BenchTiming::median(figures.floor));
    };

    // After each change of the file: the entry reads and decodes the feed.
    for (const WidgetFamily family : families) {
        QImage image(WidgetFamilies::size(family), QImage::Format_ARGB32_Premultiplied);
        RenderFigures figures, warmUp;
        for (int round = 0; round <= 6; ++round) {
            WidgetContainer::writeFeedText(texts[round % 2]);
            RenderFigures &into = round == 0 ? warmUp : figures;
            // The host's work and the floor take turns at going first.
            const auto floorRound = [&] {
                QElapsedTimer timer;
                timer.start();
                const WidgetData read = readAndDecode();
                background(family, image);
                into.floor.append(timer.nsecsElapsed() / 1e6);
            };
            // After drawing, the host is back in its event loop: the replaced version is freed.
            const auto renderRound = [&] {
                render(family, image, into);
                into.freed.append(BenchTiming::ms([] { QCoreApplication::sendPostedEvents(); }));
            };
            if (round % 2 == 0) {
                renderRound();
                floorRound();
            } else {
                floorRound();
                renderRound();
            }
        }
        print(family, "feed changed", figures, "read and decode the feed + background");
        std::printf("%-40s %-10s %-16s then freed in the event loop %7.2f ms\n", label,
                    qPrintable(WidgetFamilies::key(family)), "", BenchTiming::median(figures.freed));
    }

    // The same file again (a tap, the next timeline): its times vouch for the text read before.
    WidgetContainer::writeFeedText(texts[0]);
    waitUntilSettled();
    for (const WidgetFamily family : families) {
        QImage image(WidgetFamilies::size(family), QImage::Format_ARGB32_Premultiplied);
        RenderFigures figures, warmUp;
        for (int round = 0; round <= 6; ++round) {
            RenderFigures &into = round == 0 ? warmUp : figures;
            QElapsedTimer timer;
            timer.start();
            background(family, image);
            into.floor.append(timer.nsecsElapsed() / 1e6);
            render(family, image, into);
        }
        print(family, "feed unchanged", figures, "background");
    }

    const double host = childPeak(self, QStringLiteral("--host"));
    const double read = childPeak(self, QStringLiteral("--read"));
    WidgetContainer::writeFeed(ordinaryFeed());
    const double ordinary = childPeak(self, QStringLiteral("--host"));
    std::printf("%-40s host peak %7.1f MiB; floors: reading the feed alone %7.1f MiB, the host "
                "with an ordinary feed %7.1f MiB\n",
                label, host, read, ordinary);
}

// `only`: the kind of feed to measure alone ("entry", "rtl", "group", "hostname", "groups",
// "groups-sectioned"); empty for all of them.
void hostile(const char *self, const QString &only = QString())
{
    TestHome home;
    QList<PlacedWidget> placed;
    int x = 0;
    for (const WidgetFamily family : WidgetFamilies::all) {
        placed.append(Placements::make(family, QPoint(x, 0)));
        x += WidgetFamilies::size(family).width();
    }
    Placements().save(placed);
    const QList<WidgetFamily> sizes = {WidgetFamily::Medium, WidgetFamily::Large,
                                       WidgetFamily::ExtraLarge};
    std::printf("hostile feeds, medians of 6 rounds after one warm-up\n");
    if (only.isEmpty() || only == QLatin1String("entry"))
        measureHostile(self, "entry name of 10 MB", QStringLiteral("entry"), sizes);
    if (only.isEmpty() || only == QLatin1String("rtl"))
        measureHostile(self, "right-to-left entry name of 10 MB", QStringLiteral("rtl"), sizes);
    if (only.isEmpty() || only == QLatin1String("group"))
        measureHostile(self, "group name of 10 MB", QStringLiteral("group"), sizes);
    if (only.isEmpty() || only == QLatin1String("hostname"))
        measureHostile(self, "host name of 10 MB", QStringLiteral("hostname"), sizes);
    if (only.isEmpty() || only == QLatin1String("groups"))
        measureHostile(self, "100,000 empty groups, entries ungrouped", QStringLiteral("groups"), sizes);
    if (only.isEmpty() || only == QLatin1String("groups-sectioned"))
        measureHostile(self, "100,000 empty groups, entries in one", QStringLiteral("groups-sectioned"), sizes);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // "--hostile [kind]" runs the hostile feeds alone (or one kind of them); "--host" and
    // "--read" are the child processes.
    if (argc > 1 && QByteArrayView(argv[1]) == "--hostile") {
        hostile(argv[0], argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
        return 0;
    }
    if (argc > 1)
        return child(QString::fromLocal8Bit(argv[1]));

    const WidgetFamily family = WidgetFamily::ExtraLarge;
    ZandritEntry flat = WidgetFixtures::fullEntry(family);
    ZandritEntry sectioned = WidgetFixtures::sectionedEntry(
        family, 40, 10, {WidgetFixtures::groupId(3), WidgetFixtures::groupId(8)});
    ZandritEntry icons;
    for (int i = 1; i <= 40; ++i)
        icons.tiles.append(
            WidgetFixtures::appTile(i, QStringLiteral("App %1").arg(i), {}, i % 4 == 0));
    icons.total = 40;
    std::printf("extra-large widget, 40 tiles in each entry (\"drawn\": tiles the layout shows)\n");
    for (const qreal ratio : {1.0, 2.0}) {
        measure("flat, chips, full status", {family, flat}, ratio);
        measure("sectioned, 10 groups, full status", {family, sectioned}, ratio);
        measure("icons only", {family, icons}, ratio);
    }
    std::printf("extra-large widget, flat and sectioned entries in turn, scale 1\n");
    measureRedraw(family, flat, sectioned);
    hostile(argv[0]);
    return 0;
}
