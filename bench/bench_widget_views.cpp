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

#include "support/widgetfixtures.h"
#include "widget/widgetsurface.h"
#include "widget/widgetwindow.h"
#include "widget/zandritwidgetview.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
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

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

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
    return 0;
}
