// The plans behind the widget's layouts, with the numbers they are made of: the split layout's
// capacity table and reductions, the section planner's budget and costs, and the sectioned
// layout's count of entries left out.

#include "support/widgetfixtures.h"
#include "widget/sectionedlayout.h"
#include "widget/sectionplanner.h"
#include "widget/splitlayout.h"

#include <QTest>

Q_DECLARE_METATYPE(WidgetFamily)
Q_DECLARE_METATYPE(Layout)

using namespace WidgetFixtures;

namespace {

int serial = 0;

QList<Tile> apps(int count, const QString &group = QString())
{
    QList<Tile> tiles;
    for (int i = 0; i < count; ++i)
        tiles.append(appTile(++serial, QStringLiteral("App"), group));
    return tiles;
}

QList<Tile> rows(int count, const QString &group = QString())
{
    QList<Tile> tiles;
    for (int i = 0; i < count; ++i)
        tiles.append(
            rowTile(++serial, QStringLiteral("Befehl"), QString(), QString(), QString(), group));
    return tiles;
}

enum class Footer { None, Info, Status };

std::optional<SystemSnapshot> footer(Footer kind)
{
    if (kind == Footer::None)
        return std::nullopt;
    SystemSnapshot snapshot{
        QStringLiteral("1 GB frei"), QStringLiteral("10.0.0.1"), {}, true, true};
    if (kind == Footer::Status)
        snapshot.status = fullStatus();
    return snapshot;
}

// "<id>: <segment kinds and sizes>" per plan, e.g. "A#0: a7" or "C#0: collapsed 3".
QStringList describe(const QList<SectionPlan> &plans)
{
    QStringList lines;
    for (const SectionPlan &plan : plans) {
        QStringList parts;
        for (const Segment &segment : plan.segments)
            parts << QStringLiteral("%1%2%3")
                         .arg(segment.id)
                         .arg(segment.isApps ? "a" : "t")
                         .arg(segment.tiles.size());
        if (plan.collapsedCount)
            parts << QStringLiteral("collapsed %1").arg(*plan.collapsedCount);
        lines << plan.id + QStringLiteral(": ") + parts.join(u' ');
    }
    return lines;
}

WidgetGroup group(const QString &id)
{
    return {id, QStringLiteral("Gruppe ") + id, QStringLiteral("folder")};
}

} // namespace

class TestWidgetLayouts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void capacities_data()
    {
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<bool>("hasApps");
        QTest::addColumn<bool>("hasRows");
        QTest::addColumn<Layout>("layout");
        using F = WidgetFamily;
        QTest::newRow("medium apps") << F::Medium << true << false << Layout{4, 8, 0};
        QTest::newRow("medium both") << F::Medium << true << true << Layout{2, 4, 3};
        QTest::newRow("medium rows") << F::Medium << false << true << Layout{0, 0, 3};
        QTest::newRow("medium nothing") << F::Medium << false << false << Layout{0, 0, 3};
        QTest::newRow("large apps") << F::Large << true << false << Layout{4, 16, 0};
        QTest::newRow("large both") << F::Large << true << true << Layout{2, 10, 7};
        QTest::newRow("large rows") << F::Large << false << true << Layout{0, 0, 7};
        QTest::newRow("extra large apps") << F::ExtraLarge << true << false << Layout{8, 32, 0};
        QTest::newRow("extra large both") << F::ExtraLarge << true << true << Layout{4, 20, 10};
        QTest::newRow("extra large rows") << F::ExtraLarge << false << true << Layout{0, 0, 14};
        QTest::newRow("small as large") << F::Small << true << true << Layout{2, 10, 7};
    }

    void capacities()
    {
        QFETCH(WidgetFamily, family);
        QFETCH(bool, hasApps);
        QFETCH(bool, hasRows);
        QFETCH(Layout, layout);
        QCOMPARE(Layout::make(family, hasApps, hasRows), layout);
    }

    void splitPlan_data()
    {
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<int>("appCount");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<int>("footerKind");
        QTest::addColumn<bool>("withChips");
        QTest::addColumn<int>("total");
        QTest::addColumn<bool>("reserve");
        QTest::addColumn<Layout>("layout");
        QTest::addColumn<int>("hidden");
        using F = WidgetFamily;
        const int none = int(Footer::None), info = int(Footer::Info), status = int(Footer::Status);
        QTest::newRow("medium, both, footer, filter bar")
            << F::Medium << 4 << 3 << info << true << 7 << false << Layout{2, 2, 1} << 4;
        QTest::newRow("medium, apps only, footer: first attempt")
            << F::Medium << 7 << 0 << info << false << 10 << false << Layout{4, 8, 0} << 3;
        QTest::newRow("medium, apps only, footer: second attempt")
            << F::Medium << 7 << 0 << info << false << 10 << true << Layout{4, 4, 0} << 6;
        QTest::newRow("medium, rows, footer, no line")
            << F::Medium << 0 << 3 << info << false << 3 << false << Layout{0, 0, 2} << 1;
        QTest::newRow("medium, rows, no footer, extra line")
            << F::Medium << 0 << 3 << none << true << 3 << false << Layout{0, 0, 2} << 1;
        QTest::newRow("medium ignores the status row")
            << F::Medium << 0 << 3 << status << false << 3 << false << Layout{0, 0, 2} << 1;
        QTest::newRow("large, both, footer with status row, filter bar")
            << F::Large << 10 << 7 << status << true << 17 << false << Layout{2, 6, 4} << 7;
        QTest::newRow("large, apps only: first attempt")
            << F::Large << 17 << 0 << none << false << 20 << false << Layout{4, 16, 0} << 4;
        QTest::newRow("large, apps only: second attempt")
            << F::Large << 17 << 0 << none << false << 20 << true << Layout{4, 12, 0} << 8;
        QTest::newRow("extra large, rows only, footer with status row, filter bar")
            << F::ExtraLarge << 0 << 14 << status << true << 14 << false << Layout{0, 0, 8} << 6;
        QTest::newRow("extra large, both, footer without status row")
            << F::ExtraLarge << 20 << 10 << info << false << 30 << false << Layout{4, 16, 8} << 6;
        QTest::newRow("total below the tiles: the tiles count")
            << F::Large << 3 << 0 << none << false << 0 << false << Layout{4, 16, 0} << 0;
        QTest::newRow("capacities stop at 0")
            << F::Large << 3 << 0 << status << true << 3 << false << Layout{4, 8, 0} << 0;
    }

    void splitPlan()
    {
        QFETCH(WidgetFamily, family);
        QFETCH(int, appCount);
        QFETCH(int, rowCount);
        QFETCH(int, footerKind);
        QFETCH(bool, withChips);
        QFETCH(int, total);
        QFETCH(bool, reserve);
        QFETCH(Layout, layout);
        QFETCH(int, hidden);
        SplitLayout split{
            apps(appCount) + rows(rowCount),           family, footer(Footer(footerKind)),
            withChips ? chips() : QList<FilterChip>{}, total,  QString()};
        const SplitPlan plan = split.distribute(reserve);
        QCOMPARE(plan.layout, layout);
        QCOMPARE(plan.hidden, hidden);
        QCOMPARE(plan.apps, split.tiles.mid(0, std::min(appCount, layout.maxApps)));
        QCOMPARE(plan.rows.size(), std::min(rowCount, layout.maxRows));
    }

    // Without a filter bar a plan that hides entries is replaced by one with a line for the more
    // chip, which then shows under the tiles; with a filter bar one attempt is kept.
    void splitMoreChip()
    {
        SplitLayout split{apps(17), WidgetFamily::Large, std::nullopt, {}, 20, QString()};
        QCOMPARE(split.plan().hidden, 8);
        QCOMPARE(split.more(split.plan()), (MoreInfo{8, QUrl("zandrit://all")}));

        split.chips = chips(groupId(2));
        split.moreTarget = groupId(2);
        QCOMPARE(split.plan().layout, (Layout{4, 12, 0}));
        QCOMPARE(split.more(split.plan()),
                 (MoreInfo{8, QUrl("zandrit://all?group=" + groupId(2))}));

        SplitLayout fits{apps(5), WidgetFamily::Large, std::nullopt, {}, 5, QString()};
        QCOMPARE(fits.plan().layout, (Layout{4, 16, 0}));
        QCOMPARE(fits.more(fits.plan()), std::nullopt);
    }

    void budget_data()
    {
        QTest::addColumn<bool>("hasFooter");
        QTest::addColumn<bool>("hasBar");
        QTest::addColumn<bool>("statusRow");
        QTest::addColumn<bool>("infoRow");
        QTest::addColumn<int>("budget");
        QTest::newRow("nothing") << false << false << false << false << 312;
        QTest::newRow("no footer, row flags ignored") << false << false << true << true << 312;
        QTest::newRow("footer alone") << true << false << false << false << 298;
        QTest::newRow("footer with status row") << true << false << true << false << 280;
        QTest::newRow("footer with both lines") << true << false << true << true << 262;
        QTest::newRow("chips") << false << true << false << false << 276;
        QTest::newRow("everything") << true << true << true << true << 226;
    }

    void budget()
    {
        QFETCH(bool, hasFooter);
        QFETCH(bool, hasBar);
        QFETCH(bool, statusRow);
        QFETCH(bool, infoRow);
        QFETCH(int, budget);
        QCOMPARE(SectionPlanner::budget(hasFooter, hasBar, statusRow, infoRow), budget);
    }

    void planner_data()
    {
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<QList<Tile>>("tiles");
        QTest::addColumn<QList<WidgetGroup>>("groups");
        QTest::addColumn<QSet<QString>>("collapsed");
        QTest::addColumn<bool>("hasBar");
        QTest::addColumn<QStringList>("plans");
        const QList<WidgetGroup> abcd = {group("A"), group("B"), group("C"), group("D")};

        // 312: A costs 32 + 44 + 44 (7 icons in lines of 5) = 120, B 8 + 32 + 3 × 41 = 163,
        // leaving 29; the collapsed C (40) stops the planner, and D is dropped too.
        QTest::newRow("large: the first groups, then a collapsed card stops it")
            << WidgetFamily::Large << apps(7, "A") + rows(3, "B") + apps(2, "C") + rows(1, "D")
            << abcd << QSet<QString>{"C"} << false << QStringList{"A#0: 0a7", "B#0: 0t3"};
        QTest::newRow("large: a section cut after its last tile that fits")
            << WidgetFamily::Large << rows(9, "A") + rows(1, "B") << abcd << QSet<QString>{}
            << false << QStringList{"A#0: 0t6"}; // 32 + 6 × 41 = 278; a 7th would need 319
        QTest::newRow("large: a line of chips takes 36")
            << WidgetFamily::Large << rows(9, "A") << abcd << QSet<QString>{} << true
            << QStringList{"A#0: 0t5"}; // 276: 32 + 5 × 41 = 237; a 6th would need 278
        QTest::newRow("extra large: a section continues in column 1, segments from 0 again")
            << WidgetFamily::ExtraLarge << rows(16, "A") + apps(3, "B") << abcd << QSet<QString>{}
            << false
            // 312 - 32 = 280 takes 6 lines of two rows (246); the other 4 go on in column 1.
            << QStringList{"A#0: 0t12", "A#1: 0t4", "B#1: 0a3"};
        QTest::newRow("extra large: a section whose first tile no longer fits starts in column 1")
            << WidgetFamily::ExtraLarge << rows(12, "A") + apps(1, "B") + rows(1, "C") << abcd
            << QSet<QString>{}
            << false
            // A leaves 34 in column 0: B (8 + 32 + 44) starts in column 1, C follows it there.
            << QStringList{"A#0: 0t12", "B#1: 0a1", "C#1: 0t1"};
        QTest::newRow("mixed kinds make three segments")
            << WidgetFamily::Large << apps(1, "A") + rows(1, "A") + apps(1, "A") << abcd
            << QSet<QString>{} << false << QStringList{"A#0: 0a1 1t1 2a1"};
        QTest::newRow("extra large: 13 icons in lines of 6")
            << WidgetFamily::ExtraLarge << apps(13, "A") + rows(1, "B") << abcd << QSet<QString>{}
            << false << QStringList{"A#0: 0a13", "B#0: 0t1"};
        QTest::newRow("tiles of no known group go last, and can be collapsed")
            << WidgetFamily::Large << rows(1) + rows(1, "gone") + rows(1, "B") << abcd
            << QSet<QString>{"ungrouped"} << false
            << QStringList{"B#0: 0t1", "ungrouped#0: collapsed 2"};
        QTest::newRow("a collapsed group without tiles gets no card")
            << WidgetFamily::Large << rows(2, "B") << abcd << QSet<QString>{"A"} << false
            << QStringList{"B#0: 0t2"};
        QTest::newRow("a collapsed card moves to column 1 when column 0 is full")
            << WidgetFamily::ExtraLarge << rows(12, "A") + rows(2, "B") << abcd
            << QSet<QString>{"B"} << false << QStringList{"A#0: 0t12", "B#1: collapsed 2"};
        QTest::newRow("no tiles") << WidgetFamily::Large << QList<Tile>{} << abcd << QSet<QString>{}
                                  << false << QStringList{};
    }

    void planner()
    {
        QFETCH(WidgetFamily, family);
        QFETCH(QList<Tile>, tiles);
        QFETCH(QList<WidgetGroup>, groups);
        QFETCH(QSet<QString>, collapsed);
        QFETCH(bool, hasBar);
        QFETCH(QStringList, plans);
        const QList<SectionPlan> result =
            SectionPlanner::plan(tiles, groups, family, false, hasBar, collapsed, false, false);
        QCOMPARE(describe(result), plans);
        for (const SectionPlan &plan : result) {
            QVERIFY(plan.group);
            QCOMPARE(plan.id.section(u'#', 0, 0), plan.group->id);
            QCOMPARE(plan.id.section(u'#', 1), QString::number(plan.column));
        }
    }

    void ungroupedGroup()
    {
        const WidgetGroup group = SectionPlanner::ungrouped();
        QCOMPARE(group.id, QStringLiteral("ungrouped"));
        QCOMPARE(group.name, QStringLiteral("Ohne Gruppe"));
        QCOMPARE(group.symbol, QStringLiteral("square.stack"));
    }

    // Entries left out: the larger of total and the tiles, less those placed and those in
    // collapsed cards; a second attempt with 36 less per column when there are no chips.
    void sectionedPlan()
    {
        const QList<WidgetGroup> groups = {group("A"), group("B")};
        SectionedLayout layout{rows(9, "A"), groups, WidgetFamily::Large, std::nullopt,
                               {},           9,      QString(),           {}};
        // First attempt 312 holds 6 of the 9; the second, 276, holds 5.
        QCOMPARE(layout.distribute(false).hidden, 3);
        QCOMPARE(layout.plan().hidden, 4);
        QCOMPARE(layout.more(layout.plan()), (MoreInfo{4, QUrl("zandrit://all")}));

        // With chips, one attempt: the chips' line is taken anyway.
        layout.chips = chips();
        QCOMPARE(layout.plan().hidden, 4);
        layout.chips.clear();

        // Everything fits, but the provider capped the tiles: the difference still shows.
        layout.tiles = rows(3, "A");
        layout.total = 3;
        QCOMPARE(layout.plan().hidden, 0);
        QCOMPARE(layout.more(layout.plan()), std::nullopt);
        layout.total = 10;
        QCOMPARE(layout.plan().hidden, 7);

        // Collapsed cards never raise the count.
        layout.tiles = rows(20, "A") + rows(2, "B");
        layout.total = 22;
        layout.collapsed = {"A"};
        QCOMPARE(describe(layout.plan().sections), (QStringList{"A#0: collapsed 20", "B#0: 0t2"}));
        QCOMPARE(layout.plan().hidden, 0);
    }

    // A feed that names one group id twice gets one card for it, with the first group's name
    // and symbol; its entries are not counted twice, so the entries without a group get the
    // room and those that find none show in the more chip.
    void groupIdTwiceGivesOneCard()
    {
        const WidgetGroup first{QStringLiteral("A"), QStringLiteral("Erste"),
                                QStringLiteral("folder")};
        const WidgetGroup second{QStringLiteral("A"), QStringLiteral("Zweite"),
                                 QStringLiteral("hammer")};
        // 312: A costs 32 + 2 × 41, B 40 + 41, and the 77 left hold one of the four without group.
        const QList<Tile> tiles = rows(2, "A") + rows(1, "B") + rows(4);
        const QList<SectionPlan> plans = SectionPlanner::plan(
            tiles, {first, group("B"), second}, WidgetFamily::Large, false, false, {}, false,
            false);
        QCOMPARE(describe(plans), (QStringList{"A#0: 0t2", "B#0: 0t1", "ungrouped#0: 0t1"}));
        QCOMPARE(plans.first().group, first);

        // 276 with the chips: A costs 32 + 3 × 41, and the 81 left hold one of the two without
        // group: one entry is left out.
        const QList<Tile> more = rows(3, "A") + rows(2);
        SectionedLayout layout{more,    {first, second}, WidgetFamily::Large, std::nullopt,
                               chips(), 5,               QString(),           {}};
        QCOMPARE(describe(layout.plan().sections),
                 (QStringList{"A#0: 0t3", "ungrouped#0: 0t1"}));
        QCOMPARE(layout.plan().hidden, 1);
        // Collapsed, the group is one card too, and its entries count once.
        layout.collapsed = {"A"};
        QCOMPARE(describe(layout.plan().sections),
                 (QStringList{"A#0: collapsed 3", "ungrouped#0: 0t2"}));
        QCOMPARE(layout.plan().hidden, 0);
    }

    // 40 tiles of 55 entries, 30 of them placed: 25 left out.
    void sectionedPlanCounts()
    {
        const QList<WidgetGroup> groups = {group("A"), group("B"), group("C")};
        // 226 per column: 24 icons fill column 0, 6 rows and the stop in column 1.
        const QList<Tile> tiles = apps(24, "A") + rows(6, "B") + rows(10, "C");
        SectionedLayout layout{
            tiles,     groups, WidgetFamily::ExtraLarge, footer(Footer::Status), chips(), 55,
            QString(), {}};
        const SectionedPlan plan = layout.plan();
        QCOMPARE(describe(plan.sections), (QStringList{"A#0: 0a24", "B#1: 0t6"}));
        QCOMPARE(plan.hidden, 25);
    }
};

QTEST_MAIN(TestWidgetLayouts)
#include "tst_widget_layouts.moc"
