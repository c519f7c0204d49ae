// The widget's drawing as a scene: what the root view shows for each entry, where its parts go
// and what a click on each does, which texts are shortened and how, and that the tiles drawn
// are exactly those the layouts planned, inside the widget and apart from each other.

#include "shared/widgetshared.h"
#include "support/widgetfixtures.h"
#include "widget/sectionedlayout.h"
#include "widget/splitlayout.h"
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
