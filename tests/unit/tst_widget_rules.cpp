// The widget views' rules, apart from drawing: the dots, the status row's items, order, texts
// and links, the system bar's line, the chips, the more chip, the headers, the row tile's second
// line and how its pieces are shortened, the icon's measures and where a window is kept.

#include "support/widgetfixtures.h"
#include "widget/chips.h"
#include "widget/headers.h"
#include "widget/rowfit.h"
#include "widget/statusrow.h"
#include "widget/systembar.h"
#include "widget/tiles.h"
#include "widget/widgetwindow.h"

#include <QTest>

Q_DECLARE_METATYPE(StatusDot::Colour)
Q_DECLARE_METATYPE(WidgetStatus)
Q_DECLARE_METATYPE(WidgetStatus::Backup)
Q_DECLARE_METATYPE(SystemSnapshot)
Q_DECLARE_METATYPE(QList<RowTile::Piece>)
Q_DECLARE_METATYPE(QList<RowFit::Part>)
Q_DECLARE_METATYPE(QList<qreal>)
Q_DECLARE_METATYPE(std::optional<double>)

using Piece = RowTile::Piece;
using Dot = StatusDot::Colour;

namespace {

const QDateTime now = WidgetFixtures::when();
const double nowSeconds = double(now.toSecsSinceEpoch());

WidgetStatus::Backup backup(std::optional<double> last, std::optional<bool> running = false,
                            std::optional<qint64> percent = std::nullopt)
{
    WidgetStatus::Backup value;
    value.last = last;
    value.running = running;
    value.percent = percent;
    return value;
}

QStringList describe(const QList<StatusItem> &items)
{
    QStringList lines;
    for (const StatusItem &item : items) {
        lines << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(item.id, item.text,
                          item.dot == Dot::Green ? "green"
                          : item.dot == Dot::Red ? "red"
                                                 : "orange",
                          item.url ? item.url->toString() : QStringLiteral("-"),
                          item.accessibilityLabel);
    }
    return lines;
}

} // namespace

class TestWidgetRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dots_data()
    {
        QTest::addColumn<Dot>("dot");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("green") << Dot::Green << QColor::fromRgbF(0.2f, 0.78f, 0.35f);
        QTest::newRow("red") << Dot::Red << QColor::fromRgbF(0.93f, 0.27f, 0.27f);
        QTest::newRow("orange") << Dot::Orange << QColor::fromRgbF(1.0f, 0.62f, 0.04f);
    }

    // A 64-pixel image: transparent outer 2 pixels, a dark translucent rim to 7 pixels, then the
    // opaque disc of the dot's colour. Made once: every use gets the same image.
    void dots()
    {
        QFETCH(Dot, dot);
        QFETCH(QColor, colour);
        const QImage &image = StatusDot::image(dot);
        QCOMPARE(image.size(), QSize(64, 64));
        QCOMPARE(&StatusDot::image(dot), &image);
        const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(qAlpha(plain.pixel(0, 32)), 0);
        QCOMPARE(qAlpha(plain.pixel(1, 32)), 0);
        const QRgb rim = plain.pixel(4, 32);
        QVERIFY2(qAbs(qAlpha(rim) - 102) <= 3, qPrintable(QString::number(qAlpha(rim))));
        QCOMPARE(qRed(rim) + qGreen(rim) + qBlue(rim), 0);
        QCOMPARE(plain.pixel(32, 32), colour.rgba());
        QCOMPARE(plain.pixel(9, 32), colour.rgba());
        QCOMPARE(StatusDot::colour(dot), colour);
    }

    void backupText_data()
    {
        QTest::addColumn<std::optional<double>>("age");
        QTest::addColumn<QString>("text");
        QTest::newRow("unknown") << std::optional<double>() << "Backup: keins";
        QTest::newRow("30 minutes") << std::optional<double>(1800) << "Backup: eben";
        QTest::newRow("in the future") << std::optional<double>(-7200) << "Backup: eben";
        QTest::newRow("1 hour") << std::optional<double>(3600) << "Backup: 1 Std";
        QTest::newRow("47 h 59 min")
            << std::optional<double>(47 * 3600 + 59 * 60) << "Backup: 47 Std";
        QTest::newRow("48 hours") << std::optional<double>(48 * 3600) << "Backup: 2 T";
        QTest::newRow("72 hours") << std::optional<double>(259200) << "Backup: 3 T";
        QTest::newRow("71 hours") << std::optional<double>(71 * 3600) << "Backup: 2 T";
        QTest::newRow("hours beyond 64 bits") << std::optional<double>(1e30) << "Backup: keins";
        QTest::newRow("not a number") << std::optional<double>(std::nan("")) << "Backup: keins";
    }

    void backupText()
    {
        QFETCH(std::optional<double>, age);
        QFETCH(QString, text);
        QCOMPARE(StatusRow::backupText(age), text);
    }

    void backupItem_data()
    {
        QTest::addColumn<WidgetStatus::Backup>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Dot>("dot");
        QTest::newRow("30 minutes ago")
            << backup(nowSeconds - 1800) << "Backup: eben" << Dot::Green;
        QTest::newRow("exactly 72 hours")
            << backup(nowSeconds - 259200) << "Backup: 3 T" << Dot::Green;
        QTest::newRow("one second more")
            << backup(nowSeconds - 259201) << "Backup: 3 T" << Dot::Red;
        QTest::newRow("in the future") << backup(nowSeconds + 600) << "Backup: eben" << Dot::Green;
        QTest::newRow("no last time") << backup(std::nullopt) << "Backup: keins" << Dot::Red;
        QTest::newRow("running absent, no time")
            << backup(std::nullopt, std::nullopt) << "Backup: keins" << Dot::Red;
        QTest::newRow("far past") << backup(-1e30) << "Backup: keins" << Dot::Red;
        QTest::newRow("running 42 %")
            << backup(nowSeconds - 999999, true, 42) << "Backup: läuft 42 %" << Dot::Orange;
        QTest::newRow("running without percent")
            << backup(std::nullopt, true) << "Backup: läuft" << Dot::Orange;
    }

    void backupItem()
    {
        QFETCH(WidgetStatus::Backup, value);
        QFETCH(QString, text);
        QFETCH(Dot, dot);
        const StatusItem item = StatusRow::backupItem(value, now);
        QCOMPARE(item.text, text);
        QCOMPARE(item.dot, dot);
        QCOMPARE(item.url, QUrl(QStringLiteral("zandrit://open/timemachine")));
        QCOMPARE(item.accessibilityLabel, "Déjà Dup, " + text + ", öffnen");
    }

    void statusItems_data()
    {
        QTest::addColumn<WidgetStatus>("status");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("everything, in the row's order")
            << WidgetFixtures::fullStatus()
            << QStringList{
                   "port/8080|:8080|green|zandrit://open/port/8080|Port 8080, läuft, im Browser "
                   "öffnen",
                   "port/5432|:5432|red|zandrit://open/port/5432|Port 5432, nicht erreichbar, im "
                   "Browser öffnen",
                   "timemachine|Backup: 5 Std|green|zandrit://open/timemachine|Déjà Dup, "
                   "Backup: 5 Std, öffnen",
                   "tailscale|Tailscale|green|-|Tailscale, verbunden",
                   "host/0|intranet|green|zandrit://open/host/0|intranet, erreichbar, im Browser "
                   "öffnen",
                   "host/1|status.example.org|red|zandrit://open/host/1|status.example.org, nicht "
                   "erreichbar, im Browser öffnen"};
        WidgetStatus tailscaleOff;
        tailscaleOff.tailscale = false;
        QTest::newRow("only Tailscale off: one red item, no link")
            << tailscaleOff << QStringList{"tailscale|Tailscale|red|-|Tailscale, getrennt"};
        WidgetStatus hosts;
        hosts.hosts = {{"a", true, {}}, {"b", true, {}}, {"c", false, {}}};
        QTest::newRow("the third host opens host/2")
            << hosts
            << QStringList{"host/0|a|green|zandrit://open/host/0|a, erreichbar, im Browser öffnen",
                           "host/1|b|green|zandrit://open/host/1|b, erreichbar, im Browser öffnen",
                           "host/2|c|red|zandrit://open/host/2|c, nicht erreichbar, im Browser "
                           "öffnen"};
        QTest::newRow("empty") << WidgetStatus() << QStringList();
    }

    void statusItems()
    {
        QFETCH(WidgetStatus, status);
        QFETCH(QStringList, items);
        QCOMPARE(describe(StatusRow{status}.items(now)), items);
    }

    void systemBar_data()
    {
        QTest::addColumn<SystemSnapshot>("info");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("statusRow");
        const SystemSnapshot known{"12,3 GB frei", "10.0.0.7", {}, true, true};
        QTest::newRow("both known")
            << known
            << QStringList{"disks|12,3 GB frei|internaldrive|Datenträger öffnen, 12,3 GB frei",
                           "network|10.0.0.7|network|Netzwerk öffnen, 10.0.0.7"}
            << false;
        QTest::newRow("both unknown")
            << SystemSnapshot{{}, {}, {}, true, true}
            << QStringList{"disks|—|internaldrive|Datenträger öffnen, unbekannt",
                           "network|offline|network|Netzwerk öffnen, offline"}
            << false;
        SystemSnapshot networkOnly = known;
        networkOnly.showDisk = false;
        QTest::newRow("network only")
            << networkOnly << QStringList{"network|10.0.0.7|network|Netzwerk öffnen, 10.0.0.7"}
            << false;
        SystemSnapshot statusOnly = known;
        statusOnly.showDisk = statusOnly.showNetwork = false;
        statusOnly.status = WidgetStatus();
        statusOnly.status->tailscale = false;
        QTest::newRow("neither, a status with Tailscale off")
            << statusOnly << QStringList() << true;
        SystemSnapshot emptyStatus = known;
        emptyStatus.status = WidgetStatus();
        QTest::newRow("an empty status shows no row")
            << emptyStatus
            << QStringList{"disks|12,3 GB frei|internaldrive|Datenträger öffnen, 12,3 GB frei",
                           "network|10.0.0.7|network|Netzwerk öffnen, 10.0.0.7"}
            << false;
    }

    void systemBar()
    {
        QFETCH(SystemSnapshot, info);
        QFETCH(QStringList, items);
        QFETCH(bool, statusRow);
        QStringList lines;
        for (const InfoItem &item : SystemBar{info}.infoItems()) {
            QCOMPARE(item.url, QUrl("zandrit://open/" + item.target));
            lines << QStringList{item.target, item.title, item.symbol, item.accessibilityLabel}
                         .join(u'|');
        }
        QCOMPARE(lines, items);
        QCOMPARE(SystemBar{info}.showsStatusRow(), statusRow);
    }

    void filterBar_data()
    {
        QTest::addColumn<int>("chips");
        QTest::addColumn<bool>("more");
        QTest::addColumn<bool>("compact");
        QTest::newRow("three chips and a more chip") << 3 << true << true;
        QTest::newRow("three chips") << 3 << false << false;
        QTest::newRow("two chips and a more chip") << 2 << true << false;
        QTest::newRow("four chips") << 4 << false << true;
    }

    // A compact bar shows the names of the active chip only.
    void filterBar()
    {
        QFETCH(int, chips);
        QFETCH(bool, more);
        QFETCH(bool, compact);
        QList<FilterChip> list = WidgetFixtures::chips(WidgetFixtures::groupId(1));
        list.append({WidgetFixtures::groupId(3), "Kunden", "briefcase", false});
        list.resize(chips);
        const FilterBar bar(list, more ? std::optional<MoreInfo>(MoreInfo{3, QUrl("zandrit://all")})
                                       : std::nullopt);
        QCOMPARE(bar.isCompact(), compact);
        QVERIFY(FilterBar::showsName(list[1], compact));
        QCOMPARE(FilterBar::showsName(list[0], compact), !compact);
    }

    void chipLooks()
    {
        const WidgetStyle style(WidgetFixtures::lightPalette(), QFont());
        const FilterChip active{"G", "Werkzeuge", "hammer", true};
        const FilterChip inactive{"", "Alle", "square.grid.2x2", false};
        QCOMPARE(FilterBar::accessibilityLabel(active), QStringLiteral("Werkzeuge, aktiv"));
        QCOMPARE(FilterBar::accessibilityLabel(inactive), QStringLiteral("Filter Alle"));
        QColor accent = WidgetFixtures::lightPalette().color(QPalette::Highlight);
        accent.setAlphaF(0.35f);
        QCOMPARE(FilterBar::fill(active, style), accent);
        QColor text = WidgetFixtures::lightPalette().color(QPalette::WindowText);
        text.setAlphaF(0.08f);
        QCOMPARE(FilterBar::fill(inactive, style), text);

        const MoreChip more{{12, QUrl("zandrit://all")}};
        QCOMPARE(more.title(), QStringLiteral("+12"));
        QCOMPARE(more.accessibilityLabel(), QStringLiteral("Alle anzeigen, 12 weitere"));
    }

    void moreSymbol_data()
    {
        QTest::addColumn<qreal>("points"); // the desktop's font size
        QTest::addColumn<qreal>("ratio");
        for (const qreal points : {9.0, 11.0})
            for (const qreal ratio : {1.0, 2.0})
                QTest::addRow("%.0f pt, scale %.0f", points, ratio) << points << ratio;
    }

    // The more chip's symbol, at the size it has in the chip, shows three dots apart from each
    // other and nothing else, so that it reads as "more", not as a sign in a ring.
    void moreSymbol()
    {
        QFETCH(qreal, points);
        QFETCH(qreal, ratio);
        QFont font;
        font.setPointSizeF(points);
        const WidgetStyle style(WidgetFixtures::lightPalette(), font);
        const qreal edge = style.symbolSize(TextStyle::Caption2);
        const QImage image = style.symbol(QStringLiteral("ellipsis.circle"), Qt::black, edge, ratio);
        QVERIFY(!image.isNull());
        QVERIFY(image.scaled(image.size() * 8, Qt::KeepAspectRatio, Qt::FastTransformation)
                    .save(WidgetFixtures::artifact(
                        QStringLiteral("widget-more-symbol-%1pt-x%2.png").arg(points).arg(ratio))));
        const auto inked = [&](int x, int y) { return qAlpha(image.pixel(x, y)) >= 128; };
        // The inked rows: one band around the middle, no taller than half the symbol.
        QList<int> rows;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (inked(x, y)) {
                    rows << y;
                    break;
                }
            }
        }
        QVERIFY(!rows.isEmpty());
        QCOMPARE(rows.last() - rows.first() + 1, rows.size());
        QVERIFY2(rows.size() * 2 <= image.height(),
                 qPrintable(QStringLiteral("%1 of %2 rows inked").arg(rows.size()).arg(image.height())));
        // Across the band's middle row: three runs of ink with gaps between them.
        const int middle = rows.at(rows.size() / 2);
        int runs = 0;
        for (int x = 0; x < image.width(); ++x)
            runs += inked(x, middle) && (x == 0 || !inked(x - 1, middle));
        QCOMPARE(runs, 3);
    }

    void headers()
    {
        const WidgetGroup group{"G", "Projekte", "folder"};
        const CollapsibleHeader collapsed{group, 5};
        QVERIFY(collapsed.isCollapsed());
        QCOMPARE(collapsed.countText(), QStringLiteral("5"));
        QCOMPARE(collapsed.chevron(), QStringLiteral("chevron.right"));
        QCOMPARE(collapsed.accessibilityLabel(), QStringLiteral("Projekte ausklappen"));
        const CollapsibleHeader expanded{group, std::nullopt};
        QVERIFY(!expanded.isCollapsed());
        QCOMPARE(expanded.countText(), QString());
        QCOMPARE(expanded.chevron(), QStringLiteral("chevron.down"));
        QCOMPARE(expanded.accessibilityLabel(), QStringLiteral("Projekte einklappen"));
    }

    void secondLine_data()
    {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QList<Piece>>("pieces");
        QTest::newRow("neither branch nor subtitle") << ""
                                                     << ""
                                                     << "" << QList<Piece>{};
        QTest::newRow("subtitle alone, no separator") << ""
                                                      << ""
                                                      << "~/dev" << QList<Piece>{Piece::Subtitle};
        QTest::newRow("branch and summary, no separator")
            << "main"
            << "●3"
            << "" << QList<Piece>{Piece::BranchSymbol, Piece::Branch, Piece::Summary};
        QTest::newRow("a summary never shows without a branch")
            << ""
            << "●3"
            << "~/dev" << QList<Piece>{Piece::Subtitle};
        QTest::newRow("everything")
            << "main"
            << "↑1"
            << "~/dev"
            << QList<Piece>{Piece::BranchSymbol, Piece::Branch, Piece::Summary, Piece::Separator,
                            Piece::Subtitle};
        QTest::newRow("branch and subtitle")
            << "main"
            << ""
            << "~/dev"
            << QList<Piece>{Piece::BranchSymbol, Piece::Branch, Piece::Separator, Piece::Subtitle};
    }

    void secondLine()
    {
        QFETCH(QString, branch);
        QFETCH(QString, summary);
        QFETCH(QString, subtitle);
        QFETCH(QList<Piece>, pieces);
        Tile tile;
        tile.branch = branch;
        tile.gitSummary = summary;
        tile.subtitle = subtitle;
        QCOMPARE(RowTile{tile}.secondLine(), pieces);
    }

    void pieceWidths_data()
    {
        const QList<Piece> all{Piece::BranchSymbol, Piece::Branch, Piece::Summary, Piece::Separator,
                               Piece::Subtitle};
        const QList<qreal> natural{9, 40, 20, 4, 100};
        QTest::addColumn<QList<Piece>>("pieces");
        QTest::addColumn<QList<qreal>>("natural");
        QTest::addColumn<qreal>("available");
        QTest::addColumn<QList<qreal>>("widths");
        QTest::newRow("room for all") << all << natural << qreal(200) << natural;
        QTest::newRow("the subtitle gives way first")
            << all << natural << qreal(123) << QList<qreal>{9, 40, 20, 4, 50};
        QTest::newRow("then branch and summary, the narrower whole first")
            << all << natural << qreal(63) << QList<qreal>{9, 30, 20, 4, 0};
        QTest::newRow("subtitle alone")
            << QList<Piece>{Piece::Subtitle} << QList<qreal>{100} << qreal(60) << QList<qreal>{60};
    }

    void pieceWidths()
    {
        QFETCH(QList<Piece>, pieces);
        QFETCH(QList<qreal>, natural);
        QFETCH(qreal, available);
        QFETCH(QList<qreal>, widths);
        QCOMPARE(RowTile::pieceWidths(pieces, natural, available), widths);
    }

    void rowFit_data()
    {
        QTest::addColumn<QList<RowFit::Part>>("parts");
        QTest::addColumn<qreal>("available");
        QTest::addColumn<QList<qreal>>("widths");
        QTest::newRow("all fit") << QList<RowFit::Part>{{30}, {50}} << qreal(100)
                                 << QList<qreal>{30, 50};
        QTest::newRow("narrowest first, equal shares")
            << QList<RowFit::Part>{{80}, {30}, {80}} << qreal(110) << QList<qreal>{40, 30, 40};
        QTest::newRow("higher priority served first")
            << QList<RowFit::Part>{{80, 0}, {60, 1}} << qreal(100) << QList<qreal>{40, 60};
        QTest::newRow("no room") << QList<RowFit::Part>{{10}, {10}} << qreal(-5)
                                 << QList<qreal>{0, 0};
    }

    void rowFit()
    {
        QFETCH(QList<RowFit::Part>, parts);
        QFETCH(qreal, available);
        QFETCH(QList<qreal>, widths);
        QCOMPARE(RowFit::widths(parts, available), widths);
    }

    void iconMeasures_data()
    {
        QTest::addColumn<qreal>("size");
        QTest::addColumn<qreal>("dotEdge");
        QTest::addColumn<qreal>("dotShift");
        QTest::addColumn<qreal>("padding");
        QTest::newRow("app icon") << qreal(40) << 10.4 << 1.6 << 6.0;
        QTest::newRow("row tile") << qreal(26) << 6.76 << 1.04 << 3.9;
        QTest::newRow("small tile") << qreal(64) << 16.64 << 2.56 << 9.6;
    }

    // The dot overhangs the bottom-trailing corner by the shift.
    void iconMeasures()
    {
        QFETCH(qreal, size);
        QFETCH(qreal, dotEdge);
        QFETCH(qreal, dotShift);
        QFETCH(qreal, padding);
        const IconImage icon{std::nullopt, size, true};
        QVERIFY(qFuzzyCompare(icon.dotEdge(), dotEdge));
        QVERIFY(qFuzzyCompare(icon.dotShift(), dotShift));
        QVERIFY(qFuzzyCompare(icon.fallbackPadding(), padding));
        const QRectF dot = icon.dotRect(QPointF(100, 200));
        QVERIFY(qFuzzyCompare(dot.right(), 100 + size + dotShift));
        QVERIFY(qFuzzyCompare(dot.bottom(), 200 + size + dotShift));
    }

    void appIconLabel()
    {
        Tile tile = WidgetFixtures::appTile(1, QStringLiteral("Firefox"));
        QCOMPARE(AppIcon{tile}.accessibilityLabel(), QStringLiteral("Firefox"));
        tile.isRunning = true;
        QCOMPARE(AppIcon{tile}.accessibilityLabel(), QStringLiteral("Firefox, läuft"));
    }

    void keptInside_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QPoint>("place");
        const QRect area(0, 30, 1280, 994);
        QTest::newRow("inside stays") << QRect(100, 100, 768, 382) << QPoint(100, 100);
        QTest::newRow("over the right edge") << QRect(900, 100, 768, 382) << QPoint(512, 100);
        QTest::newRow("over the bottom") << QRect(10, 900, 364, 382) << QPoint(10, 642);
        QTest::newRow("above the panel") << QRect(-20, 0, 170, 170) << QPoint(0, 30);
        QTest::newRow("larger than the area") << QRect(50, 50, 2000, 2000) << QPoint(0, 30);
    }

    void keptInside()
    {
        QFETCH(QRect, window);
        QFETCH(QPoint, place);
        QCOMPARE(WidgetWindow::keptInside(window, QRect(0, 30, 1280, 994)), place);
    }
};

QTEST_MAIN(TestWidgetRules)
#include "tst_widget_rules.moc"
