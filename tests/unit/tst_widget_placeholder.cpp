// The plain view that draws a widget's entry until the real widget views exist: where chips,
// tiles, headers, the empty text and the system bar go in each family, and how it looks.

#include "widget/placeholderview.h"

#include <QDir>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(WidgetFamily)

using Kind = PlaceholderRegion::Kind;

namespace {

Tile tile(const QString &id, const QString &name, const QString &group = QString())
{
    Tile tile;
    tile.id = id;
    tile.name = name;
    tile.groupID = group;
    return tile;
}

QList<PlaceholderRegion> ofKind(const QList<PlaceholderRegion> &regions, Kind kind)
{
    QList<PlaceholderRegion> found;
    for (const PlaceholderRegion &region : regions) {
        if (region.kind == kind)
            found.append(region);
    }
    return found;
}

QStringList texts(const QList<PlaceholderRegion> &regions)
{
    QStringList list;
    for (const PlaceholderRegion &region : regions)
        list << region.text;
    return list;
}

// An entry as the provider makes it for a full widget of the family: as many tiles as it shows,
// the chips of two groups and a system bar with one port.
ZandritEntry fullEntry(WidgetFamily family)
{
    ZandritEntry entry;
    const int cap = WidgetFamilies::tileCap(family);
    for (int i = 1; i <= cap; ++i)
        entry.tiles.append(tile(QStringLiteral("T%1").arg(i),
                                i == 2 ? QStringLiteral("Ein sehr langer Name für einen Eintrag")
                                       : QStringLiteral("Eintrag %1").arg(i)));
    entry.tiles.first().isRunning = true;
    entry.total = cap;
    if (family != WidgetFamily::Small) {
        entry.chips = {
            {QString(), QStringLiteral("Alle"), QStringLiteral("square.grid.2x2"), true},
            {QStringLiteral("G1"), QStringLiteral("Werkzeuge"), QStringLiteral("hammer"), false},
            {QStringLiteral("G2"), QStringLiteral("Projekte"), QStringLiteral("folder"), false}};
        SystemSnapshot system;
        system.freeSpace = QStringLiteral("12,3 GB frei");
        system.ip = QStringLiteral("192.168.1.20");
        if (family == WidgetFamily::Large || family == WidgetFamily::ExtraLarge) {
            WidgetStatus status;
            status.ports = {{8080, true}, {5432, false}};
            system.status = status;
        }
        entry.system = system;
    }
    return entry;
}

QString artifact(const QString &name)
{
    return qEnvironmentVariable("ZANDRIT_TEST_ARTIFACTS", QDir::tempPath()) + QLatin1Char('/')
           + name;
}

} // namespace

class TestWidgetPlaceholder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyTileFitsItsFamily_data()
    {
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<QString>("name");
        QTest::newRow("small") << WidgetFamily::Small << "small";
        QTest::newRow("medium") << WidgetFamily::Medium << "medium";
        QTest::newRow("large") << WidgetFamily::Large << "large";
        QTest::newRow("extra large") << WidgetFamily::ExtraLarge << "extra-large";
    }

    void everyTileFitsItsFamily()
    {
        QFETCH(WidgetFamily, family);
        QFETCH(QString, name);
        PlaceholderView view;
        view.setEntry(fullEntry(family), family);
        QCOMPARE(view.size(), WidgetFamilies::size(family));

        const QList<PlaceholderRegion> regions = view.regions();
        const QRect content = view.rect().marginsRemoved(QMargins(16, 16, 16, 16));
        QCOMPARE(ofKind(regions, Kind::Tile).size(), WidgetFamilies::tileCap(family));
        for (int i = 0; i < regions.size(); ++i) {
            QVERIFY2(content.contains(regions[i].rect), qPrintable(regions[i].text));
            for (int j = i + 1; j < regions.size(); ++j)
                QVERIFY2(!regions[i].rect.intersects(regions[j].rect),
                         qPrintable(regions[i].text + " / " + regions[j].text));
        }
        if (family == WidgetFamily::Small) {
            QCOMPARE(ofKind(regions, Kind::Tile).first().rect, content);
        } else {
            QCOMPARE(texts(ofKind(regions, Kind::Chip)),
                     (QStringList{"Alle", "Werkzeuge", "Projekte"}));
            QCOMPARE(ofKind(regions, Kind::System).size(), 1);
        }
        QVERIFY(view.grab().save(artifact(QStringLiteral("widget-placeholder-%1.png").arg(name))));
    }

    void systemBarText_data()
    {
        QTest::addColumn<SystemSnapshot>("system");
        QTest::addColumn<QString>("text");
        SystemSnapshot known{
            QStringLiteral("12,3 GB frei"), QStringLiteral("10.0.0.7"), {}, true, true};
        SystemSnapshot unknown{{}, {}, {}, true, true};
        SystemSnapshot diskOnly = known;
        diskOnly.showNetwork = false;
        SystemSnapshot statusOnly = known;
        statusOnly.showDisk = statusOnly.showNetwork = false;
        WidgetStatus status;
        status.ports = {{8080, true}};
        status.tailscale = false;
        status.hosts = {{QStringLiteral("intranet"), true, {}}};
        statusOnly.status = status;
        QTest::newRow("both known") << known << "12,3 GB frei   10.0.0.7";
        QTest::newRow("both unknown") << unknown << "—   offline";
        QTest::newRow("disk only") << diskOnly << "12,3 GB frei";
        QTest::newRow("status only") << statusOnly << ":8080 ●   Tailscale ○   intranet ●";
    }

    void systemBarText()
    {
        QFETCH(SystemSnapshot, system);
        QFETCH(QString, text);
        ZandritEntry entry;
        entry.tiles = {tile("A", "Alpha")};
        entry.system = system;
        PlaceholderView view;
        view.setEntry(entry, WidgetFamily::Large);
        QCOMPARE(texts(ofKind(view.regions(), Kind::System)), QStringList{text});
    }

    void emptyEntryShowsTheEmptyTextBelowTheChips()
    {
        ZandritEntry entry;
        entry.chips = {
            {QString(), QStringLiteral("Alle"), QStringLiteral("square.grid.2x2"), false},
            {QStringLiteral("G3"), QStringLiteral("Leer"), QStringLiteral("tray"), true}};
        PlaceholderView view;
        view.setEntry(entry, WidgetFamily::Medium);
        const QList<PlaceholderRegion> regions = view.regions();
        QCOMPARE(texts(ofKind(regions, Kind::Empty)),
                 QStringList{"Keine Einträge.\nZandrit öffnen und anlegen."});
        QVERIFY(ofKind(regions, Kind::Empty).first().rect.top()
                > ofKind(regions, Kind::Chip).first().rect.bottom());
        QVERIFY(ofKind(regions, Kind::Chip).last().highlighted);
        QVERIFY(view.grab().save(artifact(QStringLiteral("widget-placeholder-empty.png"))));
    }

    void sectionsListTilesUnderTheirHeaders()
    {
        ZandritEntry entry;
        entry.groups = {
            {QStringLiteral("G1"), QStringLiteral("Werkzeuge"), QStringLiteral("hammer")},
            {QStringLiteral("G2"), QStringLiteral("Projekte"), QStringLiteral("folder")},
            {QStringLiteral("G3"), QStringLiteral("Leer"), QStringLiteral("tray")}};
        entry.tiles = {tile("A", "Alpha", "G2"), tile("B", "Beta"), tile("C", "Gamma", "G1"),
                       tile("D", "Delta", "G2"), tile("E", "Epsilon", "other")};
        entry.sectioned = true;
        entry.collapsed = {QStringLiteral("G1")};
        PlaceholderView view;
        view.setEntry(entry, WidgetFamily::Large);
        const QList<PlaceholderRegion> regions = view.regions();
        QStringList order;
        for (const PlaceholderRegion &region : regions)
            order << region.text;
        // Groups in feed order, a collapsed group without its tiles, an empty group left out,
        // entries without a known group last.
        QCOMPARE(order,
                 (QStringList{"▸ Werkzeuge", "▾ Projekte", "Alpha", "Delta", "Beta", "Epsilon"}));
        QVERIFY(ofKind(regions, Kind::Header).first().highlighted);
        QVERIFY(view.grab().save(artifact(QStringLiteral("widget-placeholder-sectioned.png"))));
    }

    void clicksNameWhatWasClicked()
    {
        ZandritEntry entry = fullEntry(WidgetFamily::Large);
        entry.sectioned = true;
        entry.groups = {
            {QStringLiteral("G1"), QStringLiteral("Werkzeuge"), QStringLiteral("hammer")}};
        entry.tiles[2].groupID = QStringLiteral("G1");
        PlaceholderView view;
        view.setEntry(entry, WidgetFamily::Large);
        QSignalSpy tiles(&view, &PlaceholderView::tileClicked);
        QSignalSpy chips(&view, &PlaceholderView::chipClicked);
        QSignalSpy headers(&view, &PlaceholderView::headerClicked);
        const QList<PlaceholderRegion> regions = view.regions();

        QTest::mouseClick(&view, Qt::LeftButton, {},
                          ofKind(regions, Kind::Tile).at(0).rect.center());
        QTest::mouseClick(&view, Qt::LeftButton, {},
                          ofKind(regions, Kind::Chip).at(1).rect.center());
        QTest::mouseClick(&view, Qt::LeftButton, {},
                          ofKind(regions, Kind::Header).at(0).rect.center());
        // Pressed on one tile and released on another: no click. Right button: no click.
        QTest::mousePress(&view, Qt::LeftButton, {},
                          ofKind(regions, Kind::Tile).at(1).rect.center());
        QTest::mouseRelease(&view, Qt::LeftButton, {},
                            ofKind(regions, Kind::Tile).at(2).rect.center());
        QTest::mouseClick(&view, Qt::RightButton, {},
                          ofKind(regions, Kind::Tile).at(3).rect.center());
        // Between the regions: nothing.
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(2, 2));

        QCOMPARE(tiles.size(), 1);
        QCOMPARE(tiles.first().first().toString(), QStringLiteral("T3"));
        QCOMPARE(chips.size(), 1);
        QCOMPARE(chips.first().first().toString(), QStringLiteral("G1"));
        QCOMPARE(headers.size(), 1);
        QCOMPARE(headers.first().first().toString(), QStringLiteral("G1"));
    }
};

QTEST_MAIN(TestWidgetPlaceholder)
#include "tst_widget_placeholder.moc"
