// The widget's drawing as a scene: what the root view shows for each entry, where its parts go
// and what a click on each does, which texts are shortened and how, and that the tiles drawn
// are exactly those the layouts planned, inside the widget and apart from each other.

#include "shared/widgetshared.h"
#include "support/widgetfixtures.h"
#include "widget/sectionedlayout.h"
#include "widget/headers.h"
#include "widget/splitlayout.h"
#include "widget/tiles.h"
#include "widget/widgetsurface.h"
#include "widget/zandritwidgetview.h"

#include <QGuiApplication>
#include <QTest>

Q_DECLARE_METATYPE(WidgetFamily)
Q_DECLARE_METATYPE(ZandritEntry)
Q_DECLARE_METATYPE(ZandritWidgetView::Content)

using namespace WidgetFixtures;
using Role = WidgetHotspot::Role;
using Content = ZandritWidgetView::Content;

namespace {

WidgetScene sceneOf(const ZandritEntry &entry, WidgetFamily family)
{
    return ZandritWidgetView{family, entry}.scene(WidgetStyle(lightPalette(), QFont()));
}

QStringList drawnTexts(const WidgetScene &scene)
{
    QStringList texts;
    for (const ScenePrimitive &primitive : scene.primitives()) {
        if (const auto *text = std::get_if<SceneText>(&primitive))
            texts << text->text;
    }
    return texts;
}

QStringList ids(const QList<Tile> &tiles)
{
    QStringList list;
    for (const Tile &tile : tiles)
        list << tile.id;
    return list;
}

} // namespace

class TestWidgetViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void content_data()
    {
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<ZandritEntry>("entry");
        QTest::addColumn<Content>("content");
        ZandritEntry sectioned = sectionedEntry(WidgetFamily::Large, 5, 2);
        QTest::newRow("no tiles") << WidgetFamily::Large << emptyEntry(WidgetFamily::Large, true)
                                  << Content::Empty;
        QTest::newRow("small, whatever the entry holds")
            << WidgetFamily::Small << sectioned << Content::Small;
        QTest::newRow("sectioned") << WidgetFamily::Large << sectioned << Content::Sectioned;
        QTest::newRow("flat") << WidgetFamily::Medium << fullEntry(WidgetFamily::Medium)
                              << Content::Split;
    }

    void content()
    {
        QFETCH(WidgetFamily, family);
        QFETCH(ZandritEntry, entry);
        QFETCH(Content, content);
        QCOMPARE((ZandritWidgetView{family, entry}.content()), content);
    }

    // The chips stay above the empty text, without a more chip; a small empty widget has no
    // link at all.
    void emptyState()
    {
        const WidgetScene withChips =
            sceneOf(emptyEntry(WidgetFamily::Medium, true), WidgetFamily::Medium);
        QVERIFY(drawnTexts(withChips).contains(
            QStringLiteral("Keine Einträge.\nZandrit öffnen und anlegen.")));
        const QList<WidgetHotspot> chipSpots = hotspots(withChips, Role::Chip);
        QCOMPARE(targets(chipSpots), (QStringList{"", groupId(1), groupId(2)}));
        QVERIFY(hotspots(withChips, Role::More).isEmpty());
        for (const ScenePrimitive &primitive : withChips.primitives()) {
            if (const auto *text = std::get_if<SceneText>(&primitive); text && text->wrap)
                QVERIFY(text->rect.top() > chipSpots.first().rect.bottom());
        }
        QCOMPARE(chipSpots.at(2).action, WidgetAction(SelectGroupFilterIntent{groupId(2)}));
        QCOMPARE(chipSpots.at(0).action, WidgetAction(SelectGroupFilterIntent{QString()}));

        const WidgetScene small =
            sceneOf(emptyEntry(WidgetFamily::Small, false), WidgetFamily::Small);
        QVERIFY(small.hotspots().isEmpty());
        QVERIFY(drawnTexts(small).contains(ZandritWidgetView::emptyText()));
    }

    // The whole small widget runs its one entry; a name too long for it is its tooltip.
    void smallWidget()
    {
        ZandritEntry entry = fullEntry(WidgetFamily::Small);
        entry.tiles.first().name = QStringLiteral("Ein ausgesprochen langer Name für ein Widget");
        const WidgetScene scene = sceneOf(entry, WidgetFamily::Small);
        QCOMPARE(scene.hotspots().size(), 1);
        const WidgetHotspot &widget = scene.hotspots().first();
        QCOMPARE(widget.role, Role::Widget);
        QCOMPARE(widget.rect, scene.rect());
        QCOMPARE(widget.action, WidgetAction(WidgetShared::runURL(entry.tiles.first().id)));
        QCOMPARE(widget.tooltip, entry.tiles.first().name);
        QCOMPARE(widget.accessibleName, entry.tiles.first().name + QStringLiteral(", läuft"));
    }

    void splitFollowsThePlan_data()
    {
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<ZandritEntry>("entry");
        for (const WidgetFamily family :
             {WidgetFamily::Medium, WidgetFamily::Large, WidgetFamily::ExtraLarge}) {
            const QString key = WidgetFamilies::key(family);
            QTest::newRow(qPrintable(key + " with chips")) << family << fullEntry(family);
            QTest::newRow(qPrintable(key + " without chips")) << family << fullEntry(family, false);
            ZandritEntry apps = fullEntry(family, false);
            apps.tiles.removeIf([](const Tile &tile) { return !tile.isApp; });
            apps.system.reset();
            QTest::newRow(qPrintable(key + " applications only")) << family << apps;
            ZandritEntry rows = fullEntry(family);
            rows.tiles.removeIf([](const Tile &tile) { return tile.isApp; });
            QTest::newRow(qPrintable(key + " rows only")) << family << rows;
        }
    }

    // Every planned tile is drawn once, nothing else, inside the widget and apart; the more
    // chip ends the filter bar, or stands under the tiles at the trailing edge.
    void splitFollowsThePlan()
    {
        QFETCH(WidgetFamily, family);
        QFETCH(ZandritEntry, entry);
        const WidgetScene scene = sceneOf(entry, family);
        const SplitLayout layout{entry.tiles, family,      entry.system,
                                 entry.chips, entry.total, entry.moreTarget};
        const SplitPlan plan = layout.plan();
        QCOMPARE(targets(hotspots(scene, Role::Tile)), ids(plan.apps) + ids(plan.rows));
        const QStringList problems = geometryProblems(scene);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u';')));

        const QList<WidgetHotspot> more = hotspots(scene, Role::More);
        QCOMPARE(more.size(), plan.hidden > 0 ? 1 : 0);
        if (more.isEmpty())
            return;
        QCOMPARE(more.first().action, WidgetAction(WidgetShared::allURL(entry.moreTarget)));
        QCOMPARE(more.first().accessibleName,
                 QStringLiteral("Alle anzeigen, %1 weitere").arg(plan.hidden));
        QCOMPARE(more.first().rect.right(), scene.rect().right() - 16);
        qreal tilesBottom = 0;
        for (const WidgetHotspot &tile : hotspots(scene, Role::Tile))
            tilesBottom = std::max(tilesBottom, tile.rect.bottom());
        if (entry.chips.isEmpty())
            QVERIFY(more.first().rect.top() >= tilesBottom);
        else
            QCOMPARE(more.first().rect.top(), hotspots(scene, Role::Chip).first().rect.top());
    }

    void sectionedFollowsThePlan_data()
    {
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<ZandritEntry>("entry");
        for (const WidgetFamily family : {WidgetFamily::Large, WidgetFamily::ExtraLarge}) {
            const QString key = WidgetFamilies::key(family);
            const int cap = WidgetFamilies::tileCap(family);
            QTest::newRow(qPrintable(key + " many groups, some collapsed"))
                << family << sectionedEntry(family, cap, 10, {groupId(2), groupId(5)});
            QTest::newRow(qPrintable(key + " few")) << family << sectionedEntry(family, 4, 3);
            QTest::newRow(qPrintable(key + " more than fit"))
                << family << sectionedEntry(family, cap, 3, {}, cap + 20);
            ZandritEntry withChips = sectionedEntry(family, cap, 4, {groupId(1)});
            withChips.chips = chips();
            withChips.system.reset();
            QTest::newRow(qPrintable(key + " chips, no footer")) << family << withChips;
        }
    }

    // Cards in their columns, top to bottom in plan order; a header per card that toggles its
    // group; a collapsed header shows its count; the tiles drawn are the planned ones.
    void sectionedFollowsThePlan()
    {
        QFETCH(WidgetFamily, family);
        QFETCH(ZandritEntry, entry);
        const WidgetScene scene = sceneOf(entry, family);
        const SectionedLayout layout{entry.tiles, entry.groups, family,           entry.system,
                                     entry.chips, entry.total,  entry.moreTarget, entry.collapsed};
        const SectionedPlan plan = layout.plan();
        QStringList planned;
        QStringList groups;
        for (const SectionPlan &section : plan.sections) {
            groups << section.group->id;
            for (const Segment &segment : section.segments)
                planned << ids(segment.tiles);
        }
        QCOMPARE(targets(hotspots(scene, Role::Tile)), planned);
        const QList<WidgetHotspot> headers = hotspots(scene, Role::Header);
        QCOMPARE(targets(headers), groups);
        for (int i = 0; i < headers.size(); ++i) {
            const SectionPlan &section = plan.sections[i];
            QCOMPARE(headers[i].action, WidgetAction(ToggleGroupCollapseIntent{section.group->id}));
            QCOMPARE(headers[i].rect.center().x() > scene.rect().center().x(), section.column == 1);
            if (section.collapsedCount)
                QCOMPARE(headers[i].accessibleName, section.group->name + " ausklappen");
        }
        QCOMPARE(hotspots(scene, Role::More).size(), plan.hidden > 0 ? 1 : 0);
        const QStringList problems = geometryProblems(scene);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u';')));
        if (!entry.system)
            QVERIFY(scene.systemBar().isEmpty());
    }

    // The status bar's links, free space and address first, then the status row in its order;
    // Tailscale is no link.
    void statusLinks()
    {
        const WidgetScene scene = sceneOf(fullEntry(WidgetFamily::Large), WidgetFamily::Large);
        const QList<WidgetHotspot> status = hotspots(scene, Role::Status);
        QCOMPARE(targets(status), (QStringList{"disks", "network", "port/8080", "port/5432",
                                               "timemachine", "host/0", "host/1"}));
        for (const WidgetHotspot &hotspot : status) {
            QCOMPARE(hotspot.action, WidgetAction(QUrl("zandrit://open/" + hotspot.target)));
            QVERIFY(scene.systemBar().contains(hotspot.rect));
        }
        QVERIFY(drawnTexts(scene).contains(QStringLiteral("Tailscale")));
        QCOMPARE(scene.systemBar().bottom(), scene.rect().bottom() - 16);
        // A medium widget's snapshot carries no status: no row.
        QCOMPARE(targets(hotspots(sceneOf(fullEntry(WidgetFamily::Medium), WidgetFamily::Medium),
                                  Role::Status)),
                 (QStringList{"disks", "network"}));
    }

    // A long subtitle loses its beginning; a long name its end, and shows whole as the tooltip;
    // a host name too long for the row shows whole as its tooltip.
    void truncation()
    {
        ZandritEntry entry = fullEntry(WidgetFamily::Medium, false);
        const QString subtitle =
            QStringLiteral("~/ein/sehr/tief/verschachtelter/ordner/projekt-ende");
        const QString name =
            QStringLiteral("Ein Eintrag mit einem Namen, der nicht in die Zeile passt");
        entry.tiles = {rowTile(1, name, subtitle, QStringLiteral("main"), QStringLiteral("●2"))};
        entry.total = 1;
        const WidgetScene scene = sceneOf(entry, WidgetFamily::Medium);
        const QStringList texts = drawnTexts(scene);
        const auto shownSubtitle = std::find_if(texts.cbegin(), texts.cend(), [](const QString &t) {
            return t.endsWith(QStringLiteral("projekt-ende"));
        });
        QVERIFY(shownSubtitle != texts.cend());
        QVERIFY2(shownSubtitle->startsWith(QStringLiteral("…")), qPrintable(*shownSubtitle));
        QVERIFY(texts.contains(QStringLiteral("main")));
        QVERIFY(texts.contains(QStringLiteral("●2")));
        const auto shownName = std::find_if(texts.cbegin(), texts.cend(), [](const QString &t) {
            return t.startsWith(QStringLiteral("Ein Eintrag"));
        });
        QVERIFY(shownName != texts.cend());
        QVERIFY(shownName->endsWith(QStringLiteral("…")));
        const WidgetHotspot tile = hotspots(scene, Role::Tile).first();
        QVERIFY2(tile.tooltip.startsWith(name + QLatin1Char('\n')), qPrintable(tile.tooltip));
        QVERIFY(tile.tooltip.endsWith(subtitle));

        // Names that fit need no tooltip.
        entry.tiles = {rowTile(1, QStringLiteral("Kurz"), QString())};
        QCOMPARE(hotspots(sceneOf(entry, WidgetFamily::Medium), Role::Tile).first().tooltip,
                 QString());

        ZandritEntry hosts = fullEntry(WidgetFamily::Large);
        hosts.system->status->hosts.append(
            {QStringLiteral("ein-sehr-langer-hostname.beispiel.example.org"), true, {}});
        const QList<WidgetHotspot> links =
            hotspots(sceneOf(hosts, WidgetFamily::Large), Role::Status);
        QCOMPARE(links.last().target, QStringLiteral("host/2"));
        QCOMPARE(links.last().tooltip,
                 QStringLiteral("ein-sehr-langer-hostname.beispiel.example.org"));
    }

    void filterBarFits_data()
    {
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<ZandritEntry>("entry");
        for (const WidgetFamily family :
             {WidgetFamily::Medium, WidgetFamily::Large, WidgetFamily::ExtraLarge}) {
            const QString key = WidgetFamilies::key(family);
            for (const int groups : {2, 3, 7, 8, 12, 20, 21, 40}) {
                for (const int active : {0, 1, groups / 2, groups}) {
                    for (const bool more : {false, true}) {
                        ZandritEntry entry = fullEntry(family);
                        entry.chips = manyChips(groups, active);
                        if (more)
                            entry.total = 60;
                        QTest::addRow("%s, %d groups, chip %d on%s", qPrintable(key), groups,
                                      active, more ? ", more chip" : "")
                            << family << entry;
                    }
                }
            }
        }
        // The empty state has its chips too, without a more chip.
        ZandritEntry empty = emptyEntry(WidgetFamily::Medium, true);
        empty.chips = manyChips(30, 30);
        QTest::newRow("medium, empty, 30 groups, last on") << WidgetFamily::Medium << empty;
        // A sectioned large widget with chips.
        ZandritEntry sectioned = sectionedEntry(WidgetFamily::Large, 17, 10);
        sectioned.chips = manyChips(10, 0);
        QTest::newRow("large, sectioned, 10 groups") << WidgetFamily::Large << sectioned;
    }

    // However many chips there are, nothing is drawn outside the widget or under another chip:
    // chips that do not fit are left out, every chip shown is reached by a click, and the
    // active chip is always shown with its name.
    void filterBarFits()
    {
        QFETCH(WidgetFamily, family);
        QFETCH(ZandritEntry, entry);
        const WidgetScene scene = sceneOf(entry, family);
        const QStringList problems = geometryProblems(scene) + chipProblems(scene, entry.chips);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u';')));
        const QList<WidgetHotspot> chipSpots = hotspots(scene, Role::Chip);
        QVERIFY(!chipSpots.isEmpty());
        // The chips stay left of the more chip.
        const QList<WidgetHotspot> more = hotspots(scene, Role::More);
        if (!more.isEmpty() && more.first().rect.top() == chipSpots.first().rect.top())
            QVERIFY(chipSpots.last().rect.right() < more.first().rect.left());
        // What does not fit is left out, but never the first chips when there is room.
        if (entry.chips.size() <= 3 && more.isEmpty())
            QCOMPARE(chipSpots.size(), entry.chips.size());
    }

    // Names of 10 MB (10 million characters, beyond the 5 million at which a measure of the
    // whole text no longer fits Qt's numbers) are shortened to what a line shows; tooltips and
    // spoken names keep their first thousand characters.
    void hugeNames()
    {
        const QString latin = QStringLiteral("Name ").repeated(2000000);
        const QString hebrew = QStringLiteral("שם ארוך ").repeated(1250000);
        ZandritEntry entry = sectionedEntry(WidgetFamily::ExtraLarge, 12, 3);
        entry.groups[0].name = latin;
        entry.tiles[0].name = latin;         // an icon
        entry.tiles[2].name = hebrew;        // a row
        entry.tiles[5].subtitle = latin;     // a row
        entry.tiles[8].branch = hebrew;      // a row
        entry.system->status->hosts[0].name = latin;
        entry.chips = manyChips(3, 1);
        entry.chips[1].name = latin;
        entry.sectioned = false;
        for (const bool sectioned : {false, true}) {
            entry.sectioned = sectioned;
            if (sectioned)
                entry.chips.clear();
            for (const WidgetFamily family : {WidgetFamily::Large, WidgetFamily::ExtraLarge}) {
                const WidgetScene scene = sceneOf(entry, family);
                int shortened = 0;
                for (const QString &text : drawnTexts(scene)) {
                    QVERIFY2(text.size() < 2000, qPrintable(QString::number(text.size())));
                    shortened += text.startsWith(QStringLiteral("…")) || text.endsWith(QStringLiteral("…"));
                }
                QVERIFY(shortened >= 3);
                for (const WidgetHotspot &hotspot : scene.hotspots()) {
                    QVERIFY(hotspot.tooltip.size() < 5000);
                    QVERIFY(hotspot.accessibleName.size() < 5000);
                }
                const QStringList problems = geometryProblems(scene);
                QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u';')));
                (void)scene.render(1.0);
            }
        }
        const ZandritEntry small = [&] {
            ZandritEntry one = fullEntry(WidgetFamily::Small);
            one.tiles.first().name = hebrew;
            one.tiles.first().branch = latin;
            return one;
        }();
        const WidgetScene scene = sceneOf(small, WidgetFamily::Small);
        for (const QString &text : drawnTexts(scene))
            QVERIFY(text.size() < 2000);
        QCOMPARE(scene.hotspots().first().tooltip.size(), 1001);
    }

    void ellipsisSide_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("onTheLeft"); // where the ellipsis of the shortened text stands
        const QString latin =
            QStringLiteral("Ein Eintrag mit einem Namen, der ganz sicher nicht in die Zeile passt");
        const QString hebrew =
            QStringLiteral("שם ארוך מאוד של פריט שלא נכנס בשורה אחת בכלל ועוד כמה מילים בסוף");
        QTest::newRow("name, left to right") << latin << QString() << false;
        QTest::newRow("name, right to left") << hebrew << QString() << true;
        QTest::newRow("subtitle, left to right")
            << QStringLiteral("Kurz")
            << QStringLiteral("~/ein/sehr/tief/verschachtelter/ordner/projekt/ende/noch/tiefer/"
                              "und/noch/tiefer/hinab")
            << true;
        QTest::newRow("subtitle, right to left")
            << QStringLiteral("Kurz")
            << QStringLiteral("תיקייה/ארוכה/מאוד/עם/הרבה/חלקים/שלא/נכנסים/בשורה/אחת/ועוד/"
                              "חלקים/נוספים/בסוף")
            << false;
    }

    // A text that gives way loses its end (a name) or its beginning (a subtitle) in its own
    // reading direction: the ellipsis of a shortened right-to-left name stands on its left, as
    // drawn in the host's window.
    void ellipsisSide()
    {
        QFETCH(QString, name);
        QFETCH(QString, subtitle);
        QFETCH(bool, onTheLeft);
        ZandritEntry entry = fullEntry(WidgetFamily::Medium, false);
        entry.system.reset();
        entry.tiles = {rowTile(1, name, subtitle)};
        entry.total = 1;
        WidgetSurface surface;
        surface.setPalette(lightPalette());
        surface.setEntry(entry, WidgetFamily::Medium);
        const QImage image = surface.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QVERIFY(image.save(artifact(QStringLiteral("widget-ellipsis-%1.png")
                                        .arg(QString::fromLatin1(QTest::currentDataTag())
                                                 .replace(QLatin1Char(' '), QLatin1Char('-'))
                                                 .remove(QLatin1Char(','))))));
        const QString shortenedText = subtitle.isEmpty() ? name : subtitle;
        const SceneText *drawn = nullptr;
        for (const ScenePrimitive &primitive : surface.scene().primitives()) {
            const auto *text = std::get_if<SceneText>(&primitive);
            if (text && text->text != shortenedText && text->text.contains(QStringLiteral("…")))
                drawn = text;
        }
        QVERIFY2(drawn, "the text is drawn shortened");
        QCOMPARE(drawn->rightToLeft, shortenedText.isRightToLeft());
        QVERIFY(drawn->text.startsWith(QStringLiteral("…")) == !subtitle.isEmpty());

        // The ink of the text's line: the ellipsis's three dots sit on the baseline, letters
        // rise above it. Compare the highest ink of the first and the last three inked columns
        // (at this size each dot is a column or two wide).
        const QRect area = drawn->rect.toAlignedRect().intersected(image.rect());
        const QColor background = image.pixelColor(area.left(), area.top());
        QList<int> topInk; // per inked column, the topmost inked row
        for (int x = area.left(); x <= area.right(); ++x) {
            for (int y = area.top(); y <= area.bottom(); ++y) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.lightness() - background.lightness()) > 30) {
                    topInk << y;
                    break;
                }
            }
        }
        QVERIFY(topInk.size() > 20);
        const auto highest = [](const QList<int> &columns) {
            return *std::min_element(columns.cbegin(), columns.cend());
        };
        const int left = highest(topInk.first(3));
        const int right = highest(topInk.last(3));
        if (onTheLeft)
            QVERIFY2(left > right + 1, qPrintable(QStringLiteral("%1 %2").arg(left).arg(right)));
        else
            QVERIFY2(right > left + 1, qPrintable(QStringLiteral("%1 %2").arg(left).arg(right)));
    }

    // A subtitle that gets no room takes its separator with it: no "·" ends the line.
    void noSeparatorWithoutSubtitle()
    {
        ZandritEntry entry = fullEntry(WidgetFamily::Medium, false);
        entry.tiles = {rowTile(1, QStringLiteral("Server"), QStringLiteral("~/dev/server"),
                               QStringLiteral("feature/ein-sehr-langer-branch-name-der-alles-nimmt"),
                               QStringLiteral("●12 ↑3 ↓4")),
                       appTile(2, QStringLiteral("Editor"))};
        entry.total = 2;
        const WidgetScene scene = sceneOf(entry, WidgetFamily::Medium);
        const QStringList texts = drawnTexts(scene);
        QVERIFY2(!texts.contains(QStringLiteral("·")), qPrintable(texts.join(u'|')));
        QVERIFY(texts.contains(QStringLiteral("●12 ↑3 ↓4")));
        // The subtitle still shows whole as the tooltip.
        const QList<WidgetHotspot> tiles = hotspots(scene, Role::Tile);
        const auto row = std::find_if(tiles.cbegin(), tiles.cend(), [](const WidgetHotspot &tile) {
            return tile.target == itemId(1);
        });
        QVERIFY(row != tiles.cend());
        QVERIFY2(row->tooltip.endsWith(QStringLiteral("~/dev/server")), qPrintable(row->tooltip));

        // With room for some of the subtitle, the separator stays.
        entry.tiles.first().branch = QStringLiteral("main");
        const QStringList roomy = drawnTexts(sceneOf(entry, WidgetFamily::Medium));
        QVERIFY(roomy.contains(QStringLiteral("·")));
    }

    // Group symbols come from the feed: drawing thousands of distinct names keeps the process's
    // store of drawn symbols bounded.
    void symbolStoreIsBounded()
    {
        ZandritEntry entry = sectionedEntry(WidgetFamily::ExtraLarge, 40, 10);
        for (int round = 0; round < 300; ++round) {
            for (int i = 0; i < entry.groups.size(); ++i)
                entry.groups[i].symbol = QStringLiteral("unbekannt.%1.%2").arg(round).arg(i);
            (void)sceneOf(entry, WidgetFamily::ExtraLarge).render(1.0);
        }
        QVERIFY2(WidgetStyle::cachedSymbols() <= WidgetStyle::symbolCacheLimit,
                 qPrintable(QString::number(WidgetStyle::cachedSymbols())));
        // Known symbols still come from the store and draw.
        const WidgetScene scene = sceneOf(fullEntry(WidgetFamily::Large), WidgetFamily::Large);
        QVERIFY(!scene.style().symbol(QStringLiteral("folder"), Qt::black, 12, 1).isNull());
        QVERIFY(scene.style().symbol(QStringLiteral("x").repeated(300), Qt::black, 12, 1).isNull());
    }

    void textFollowsTheFont_data()
    {
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<ZandritEntry>("entry");
        QTest::addColumn<qreal>("points"); // the desktop's font size
        for (const qreal points : {9.0, 14.0, 18.0}) {
            for (const WidgetFamily family :
                 {WidgetFamily::Medium, WidgetFamily::Large, WidgetFamily::ExtraLarge}) {
                const QString key = WidgetFamilies::key(family) + QStringLiteral(" %1 pt").arg(points);
                QTest::newRow(qPrintable(key + ", chips")) << family << fullEntry(family) << points;
                QTest::newRow(qPrintable(key + ", no chips"))
                    << family << fullEntry(family, false) << points;
                ZandritEntry rows = fullEntry(family, false);
                rows.tiles.removeIf([](const Tile &tile) { return tile.isApp; });
                QTest::newRow(qPrintable(key + ", rows only")) << family << rows << points;
                if (family == WidgetFamily::Medium)
                    continue;
                const int cap = WidgetFamilies::tileCap(family);
                QTest::newRow(qPrintable(key + ", sectioned"))
                    << family << sectionedEntry(family, cap, 4) << points;
                ZandritEntry texts = sectionedEntry(family, cap, 3);
                texts.tiles.removeIf([](const Tile &tile) { return tile.isApp; });
                texts.total = int(texts.tiles.size()) + 5;
                QTest::newRow(qPrintable(key + ", sectioned rows, more than fit"))
                    << family << texts << points;
            }
        }
    }

    // Row tiles and headers are as high as the desktop's font needs: the texts keep the row
    // tile's padding of 5 above and below and stay within the header. What no longer fits at a
    // large font is left out and counted in the more chip; the planner's costs do not change.
    void textFollowsTheFont()
    {
        QFETCH(WidgetFamily, family);
        QFETCH(ZandritEntry, entry);
        QFETCH(qreal, points);
        QFont font;
        font.setPointSizeF(points);
        const WidgetStyle style(lightPalette(), font);
        const WidgetScene scene = ZandritWidgetView{family, entry}.scene(style);
        QStringList problems = geometryProblems(scene);
        for (const ScenePrimitive &primitive : scene.primitives()) {
            if (!scene.rect().contains(primitiveRect(primitive)))
                problems << QStringLiteral("drawn outside the widget");
        }
        const QList<WidgetHotspot> tiles = hotspots(scene, Role::Tile);
        const QList<WidgetHotspot> headers = hotspots(scene, Role::Header);
        for (const ScenePrimitive &primitive : scene.primitives()) {
            const auto *text = std::get_if<SceneText>(&primitive);
            if (!text)
                continue;
            for (const WidgetHotspot &tile : tiles) {
                if (tile.rect.intersects(text->rect)
                    && !tile.rect.adjusted(0, 5, 0, -5).contains(text->rect))
                    problems << QStringLiteral("\"%1\" touches its tile's edge").arg(text->text);
            }
            for (const WidgetHotspot &header : headers) {
                if (header.rect.intersects(text->rect) && !header.rect.contains(text->rect))
                    problems << QStringLiteral("\"%1\" leaves its header").arg(text->text);
            }
        }
        // A separator stands only before a subtitle of which something shows.
        for (const ScenePrimitive &primitive : scene.primitives()) {
            const auto *dot = std::get_if<SceneText>(&primitive);
            if (!dot || dot->text != QStringLiteral("·"))
                continue;
            const bool followed =
                std::any_of(scene.primitives().cbegin(), scene.primitives().cend(),
                            [&](const ScenePrimitive &other) {
                                const auto *text = std::get_if<SceneText>(&other);
                                return text && text->rect.top() == dot->rect.top()
                                       && text->rect.left() > dot->rect.right()
                                       && !text->text.isEmpty()
                                       && text->text != QStringLiteral("…");
                            });
            if (!followed)
                problems << QStringLiteral("a separator ends its line");
        }
        if (!scene.systemBar().isEmpty()) {
            for (const WidgetHotspot &hotspot : scene.hotspots()) {
                if (hotspot.role != Role::Status && hotspot.rect.bottom() > scene.systemBar().top())
                    problems << QStringLiteral("%1 reaches the status bar").arg(hotspot.target);
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u';')));

        // The more chip counts every entry that is not drawn.
        const qsizetype notDrawn =
            std::max<qsizetype>(entry.total, entry.tiles.size()) - tiles.size();
        const QList<WidgetHotspot> more = hotspots(scene, Role::More);
        QCOMPARE(more.size(), notDrawn > 0 ? 1 : 0);
        if (notDrawn > 0)
            QCOMPARE(more.first().accessibleName,
                     QStringLiteral("Alle anzeigen, %1 weitere").arg(notDrawn));
        if (points <= 9) {
            QCOMPARE(RowTile::height(style), 35.0);
            QCOMPARE(CollapsibleHeader::height(style), 16.0);
        }
        QVERIFY(scene.render(1.0).save(artifact(
            QStringLiteral("widget-font-%1.png")
                .arg(QString::fromLatin1(QTest::currentDataTag())
                         .replace(QLatin1Char(' '), QLatin1Char('-'))
                         .remove(QLatin1Char(','))))));
    }

    void drawableDrawsTheSame_data()
    {
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<ZandritEntry>("entry");
        const QString huge = QStringLiteral("Name ").repeated(20000);
        const QString hebrew = QStringLiteral("שם ארוך ").repeated(20000);
        for (const WidgetFamily family : WidgetFamilies::all) {
            const QString key = WidgetFamilies::key(family);
            QTest::newRow(qPrintable(key + " full")) << family << fullEntry(family);
            ZandritEntry names = fullEntry(family);
            names.tiles[0].name = huge;
            names.tiles.last().name = hebrew;
            names.tiles.last().subtitle = huge + QStringLiteral("ende");
            names.tiles.last().branch = hebrew;
            names.chips = manyChips(200, 150);
            names.chips[150].name = hebrew;
            if (names.system && names.system->status)
                names.system->status->hosts[0].name = huge;
            QTest::newRow(qPrintable(key + " huge names, many chips")) << family << names;
            if (family == WidgetFamily::Small || family == WidgetFamily::Medium)
                continue;
            ZandritEntry sectioned = sectionedEntry(family, WidgetFamilies::tileCap(family), 6,
                                                    {groupId(2), QStringLiteral("ungrouped")});
            // Empty groups, a group id twice, and collapsed ids of groups without tiles.
            sectioned.groups.prepend({QStringLiteral("leer"), QStringLiteral("Leer"), "folder"});
            sectioned.groups.insert(3, {groupId(1), QStringLiteral("Doppelt"), "star"});
            sectioned.groups[1].name = hebrew;
            sectioned.collapsed.insert(QStringLiteral("leer"));
            QTest::newRow(qPrintable(key + " sectioned")) << family << sectioned;
        }
    }

    // What a window keeps of an entry draws exactly what the entry draws.
    void drawableDrawsTheSame()
    {
        QFETCH(WidgetFamily, family);
        QFETCH(ZandritEntry, entry);
        const auto describe = [&](const ZandritEntry &shown) {
            const WidgetScene scene = sceneOf(shown, family);
            QStringList lines;
            for (const ScenePrimitive &primitive : scene.primitives()) {
                const QRectF r = primitiveRect(primitive);
                QString line = QStringLiteral("%1 %2,%3 %4x%5")
                                   .arg(primitive.index())
                                   .arg(r.x())
                                   .arg(r.y())
                                   .arg(r.width())
                                   .arg(r.height());
                if (const auto *text = std::get_if<SceneText>(&primitive))
                    line += QLatin1Char(' ') + text->text + (text->rightToLeft ? " rtl" : "");
                if (const auto *symbol = std::get_if<SceneSymbol>(&primitive))
                    line += QLatin1Char(' ') + symbol->name.left(300);
                lines << line;
            }
            for (const WidgetHotspot &hotspot : scene.hotspots())
                lines << QStringLiteral("%1 %2 %3,%4 %5x%6 %7 | %8")
                             .arg(int(hotspot.role))
                             .arg(hotspot.target)
                             .arg(hotspot.rect.x())
                             .arg(hotspot.rect.y())
                             .arg(hotspot.rect.width())
                             .arg(hotspot.rect.height())
                             .arg(hotspot.tooltip, hotspot.accessibleName);
            return lines;
        };
        const ZandritEntry kept = ZandritWidgetView::drawable(entry);
        QCOMPARE(describe(kept), describe(entry));
        QVERIFY(kept.chips.size() <= 65);
        for (const Tile &tile : kept.tiles)
            QVERIFY(tile.name.size() + tile.subtitle.size() + tile.branch.size() < 40000);
    }

    // In the compact bar only the active chip shows its name; the others have it as tooltip.
    void compactChips()
    {
        ZandritEntry entry = fullEntry(WidgetFamily::Large);
        entry.total = 60; // more than fit: the more chip joins the three chips
        const WidgetScene scene = sceneOf(entry, WidgetFamily::Large);
        const QStringList texts = drawnTexts(scene);
        QVERIFY(texts.contains(QStringLiteral("Alle")));
        QVERIFY(!texts.contains(QStringLiteral("Werkzeuge")));
        const QList<WidgetHotspot> chipSpots = hotspots(scene, Role::Chip);
        QCOMPARE(chipSpots.at(1).tooltip, QStringLiteral("Werkzeuge"));
        QCOMPARE(chipSpots.at(1).accessibleName, QStringLiteral("Filter Werkzeuge"));
        QCOMPARE(chipSpots.at(0).accessibleName, QStringLiteral("Alle, aktiv"));
    }
};

QTEST_MAIN(TestWidgetViews)
#include "tst_widget_views.moc"
