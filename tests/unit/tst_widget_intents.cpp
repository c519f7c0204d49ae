// The widget's configuration, its entity query and its two interactive intents, against real
// files in a temporary container.

#include "shared/widgethostbus.h"
#include "shared/widgetshared.h"
#include "support/testhome.h"
#include "support/widgetcontainer.h"
#include "widget/intents.h"
#include "widget/itemquery.h"
#include "widget/provider.h"
#include "widget/zandritwidget.h"

#include <QDir>
#include <QTest>

Q_DECLARE_METATYPE(QList<ItemEntity>)
Q_DECLARE_METATYPE(WidgetFamily)

using FeedBuilder::item;

namespace {

using namespace SampleIds;

WidgetData feedABC()
{
    WidgetData feed;
    feed.groups = {FeedBuilder::group(g1, QStringLiteral("Eins"), QStringLiteral("star")),
                   FeedBuilder::group(g2, QStringLiteral("Zwei"), QStringLiteral("folder"))};
    feed.items = {item(a, QStringLiteral("Alpha"), g1), item(b, QStringLiteral("Beta"), g2),
                  item(c, QStringLiteral("Gamma"))};
    return feed;
}

const ItemEntity entityA{a, QStringLiteral("Alpha")};
const ItemEntity entityB{b, QStringLiteral("Beta")};
const ItemEntity entityC{c, QStringLiteral("Gamma")};

QByteArray describe(const QList<ItemEntity> &entities)
{
    QStringList names;
    for (const ItemEntity &entity : entities)
        names << entity.id + QLatin1Char('=') + entity.name;
    return names.join(QStringLiteral(", ")).toUtf8();
}

} // namespace

class TestWidgetIntents : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entitiesForStoredIds_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QList<ItemEntity>>("expected");
        const QString gone = QStringLiteral("DDDDDDDD-0000-0000-0000-000000000000");
        QTest::newRow("all, in feed order")
            << QStringList{c, a, b} << QList{entityA, entityB, entityC};
        QTest::newRow("deleted ids drop out")
            << QStringList{gone, c, QStringLiteral("x"), a} << QList{entityA, entityC};
        QTest::newRow("an id twice gives one entity") << QStringList{b, b, b} << QList{entityB};
        QTest::newRow("only deleted ids") << QStringList{gone} << QList<ItemEntity>();
        QTest::newRow("no ids") << QStringList() << QList<ItemEntity>();
        QTest::newRow("ids compare exactly")
            << QStringList{a.toLower(), c + QLatin1Char(' ')} << QList<ItemEntity>();
    }

    void entitiesForStoredIds()
    {
        QFETCH(QStringList, ids);
        QFETCH(QList<ItemEntity>, expected);
        TestHome home;
        WidgetContainer::writeFeed(feedABC());
        const QList<ItemEntity> found = ItemQuery().entities(ids);
        QVERIFY2(found == expected, describe(found) + " != " + describe(expected));
    }

    void suggestedEntitiesAreTheFeedInOrder()
    {
        TestHome home;
        WidgetContainer::writeFeed(feedABC());
        QCOMPARE(ItemQuery().suggestedEntities(), (QList{entityA, entityB, entityC}));
    }

    void queriesReadTheFeedAnewEachCall()
    {
        TestHome home;
        const ItemQuery query;
        QCOMPARE(query.suggestedEntities(), QList<ItemEntity>());
        WidgetContainer::writeFeed(feedABC());
        QCOMPARE(query.suggestedEntities().size(), 3);
        WidgetData fewer = feedABC();
        fewer.items.removeFirst();
        WidgetContainer::writeFeed(fewer);
        QCOMPARE(query.suggestedEntities(), (QList{entityB, entityC}));
        QCOMPARE(query.entities({a, c}), QList{entityC});
    }

    void unusableFeedOffersNothing_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty feed") << QByteArray("{\"groups\":[],\"items\":[]}");
        QTest::newRow("not JSON") << QByteArray("nonsense");
        QTest::newRow("an entry without name") << QByteArray(
            "{\"groups\":[],\"items\":[{\"id\":\"A\",\"name\":\"A\"},{\"id\":\"B\"}]}");
        QTest::newRow("no file") << QByteArray();
    }

    void unusableFeedOffersNothing()
    {
        QFETCH(QByteArray, text);
        TestHome home;
        if (!text.isNull())
            WidgetContainer::writeFeedText(text);
        QVERIFY(ItemQuery().suggestedEntities().isEmpty());
        QVERIFY(ItemQuery().entities({QStringLiteral("A"), a}).isEmpty());
    }

    void groupFilterIntentStoresTheChip_data()
    {
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<int>("tiles");
        QTest::newRow("a group") << g2 << 1;
        QTest::newRow("the chip Alle") << QString() << 3;
    }

    void groupFilterIntentStoresTheChip()
    {
        QFETCH(QString, groupId);
        QFETCH(int, tiles);
        TestHome home;
        WidgetContainer::writeFeed(feedABC());
        WidgetContainer::writeFilter(g1.toUtf8());

        SelectGroupFilterIntent{groupId}.perform();
        QCOMPARE(WidgetContainer::readFilter(), groupId.toUtf8());
        QVERIFY(QFile::exists(WidgetContainer::path() + QStringLiteral("/group-filter.txt")));
        QCOMPARE(WidgetShared::loadFilter(), groupId);
        // The next rendering of any widget applies it.
        const ZandritEntry entry = Provider().snapshot({}, WidgetFamily::Large);
        QCOMPARE(entry.tiles.size(), tiles);
        QCOMPARE(entry.moreTarget, groupId);
        QCOMPARE(entry.chips.first().isActive, groupId.isEmpty());
    }

    void collapseIntentTwiceRestoresTheGroup()
    {
        TestHome home;
        WidgetContainer::writeCollapsed(g1.toUtf8());
        const ToggleGroupCollapseIntent toggle{g2};

        toggle.perform();
        QCOMPARE(WidgetShared::loadCollapsed(), (QSet{g1, g2}));
        QCOMPARE(WidgetContainer::readCollapsed(), g1.toUtf8() + '\n' + g2.toUtf8());
        toggle.perform();
        QCOMPARE(WidgetShared::loadCollapsed(), QSet{g1});

        ToggleGroupCollapseIntent{g1}.perform();
        QVERIFY(WidgetShared::loadCollapsed().isEmpty());
        ToggleGroupCollapseIntent{g1}.perform();
        QCOMPARE(WidgetShared::loadCollapsed(), QSet{g1});
    }

    // Write failures are ignored: the intents still return and nothing appears anywhere.
    void intentsWithoutContainer()
    {
        TestHome home;
        QVERIFY(QDir(home.dataHome()).removeRecursively());
        TestHome::writeFile(home.dataHome(), "not a folder");
        SelectGroupFilterIntent{g1}.perform();
        ToggleGroupCollapseIntent{g1}.perform();
        QCOMPARE(TestHome::readFile(home.dataHome()), QByteArray("not a folder"));
        QVERIFY(WidgetShared::loadCollapsed().isEmpty());
        QVERIFY(WidgetShared::loadFilter().isEmpty());
    }

    void intentsWithoutArgumentHoldTheEmptyText()
    {
        QCOMPARE(SelectGroupFilterIntent().groupID, QString());
        QCOMPARE(ToggleGroupCollapseIntent().groupID, QString());
    }

    void chosenIds()
    {
        SelectItemsIntent configuration;
        QVERIFY(!configuration.items);
        QVERIFY(!configuration.showAll);
        QVERIFY(configuration.showSystemBar);
        QCOMPARE(configuration.chosenIds(), QStringList());
        configuration.items = QList{entityC, entityA};
        QCOMPARE(configuration.chosenIds(), (QStringList{c, a}));
        configuration.showAll = true;
        QCOMPARE(configuration.chosenIds(), QStringList());
    }

    void itemsLimitFollowsTheFamily_data()
    {
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QSize>("size");
        QTest::newRow("small") << WidgetFamily::Small << 1 << QSize(170, 170);
        QTest::newRow("medium") << WidgetFamily::Medium << 7 << QSize(364, 170);
        QTest::newRow("large") << WidgetFamily::Large << 17 << QSize(364, 382);
        QTest::newRow("extra large") << WidgetFamily::ExtraLarge << 40 << QSize(768, 382);
        QTest::newRow("outside the enumeration") << WidgetFamily(42) << 17 << QSize(364, 382);
    }

    void itemsLimitFollowsTheFamily()
    {
        QFETCH(WidgetFamily, family);
        QFETCH(int, limit);
        QFETCH(QSize, size);
        QCOMPARE(SelectItemsIntent::itemsLimit(family), limit);
        QCOMPARE(WidgetFamilies::tileCap(family), limit);
        QCOMPARE(WidgetFamilies::size(family), size);
        QCOMPARE(WidgetFamilies::fromKey(WidgetFamilies::key(family)).value_or(WidgetFamily(42)),
                 int(family) == 42 ? WidgetFamily::Large : family);
    }

    void texts()
    {
        QCOMPARE(ZandritWidget::kind, QLatin1String("ZandritWidget"));
        QCOMPARE(ZandritWidget::displayName(), QStringLiteral("Zandrit"));
        QCOMPARE(
            ZandritWidget::description(),
            QStringLiteral("Zeigt ausgewählte Einträge oder eine Gruppe zum direkten Starten."));
        QCOMPARE(ZandritWidget::supportedFamilies(),
                 (QList{WidgetFamily::Small, WidgetFamily::Medium, WidgetFamily::Large,
                        WidgetFamily::ExtraLarge}));
        QCOMPARE(ItemEntity::typeDisplayName(), QStringLiteral("Eintrag"));

        QCOMPARE(SelectItemsIntent::title(), QStringLiteral("Einträge"));
        QCOMPARE(SelectItemsIntent::itemsParameter().title, QStringLiteral("Einträge"));
        QVERIFY(SelectItemsIntent::itemsParameter().description.isEmpty());
        QCOMPARE(SelectItemsIntent::showAllParameter().title,
                 QStringLiteral("Auswahl zurücksetzen (alles zeigen)"));
        QCOMPARE(SelectItemsIntent::showAllParameter().description,
                 QStringLiteral("Ein gesetztes Feld lässt sich im System-Dialog nicht immer "
                                "leeren. Mit diesem Schalter zeigt das Widget wieder alles."));
        QCOMPARE(SelectItemsIntent::showSystemBarParameter().title, QStringLiteral("Systemleiste"));
        QCOMPARE(
            SelectItemsIntent::showSystemBarParameter().description,
            QStringLiteral("Freier Speicher und IP-Adresse mit Schnellzugriff (nicht bei klein)."));

        QCOMPARE(SelectGroupFilterIntent::title(), QStringLiteral("Gruppe filtern"));
        QCOMPARE(ToggleGroupCollapseIntent::title(), QStringLiteral("Gruppe ein- oder ausklappen"));
        QCOMPARE(SelectGroupFilterIntent::groupIDParameter().title, QStringLiteral("Gruppe"));
        QCOMPARE(ToggleGroupCollapseIntent::groupIDParameter().title, QStringLiteral("Gruppe"));
        QVERIFY(!SelectGroupFilterIntent::isDiscoverable);
        QVERIFY(!ToggleGroupCollapseIntent::isDiscoverable);
    }

    void busContract()
    {
        QCOMPARE(WidgetHostBus::serviceName(), QStringLiteral("de.zandrit.Zandrit.WidgetHost"));
        QCOMPARE(WidgetHostBus::interfaceName(), QStringLiteral("de.zandrit.Zandrit.WidgetHost"));
        QCOMPARE(WidgetHostBus::objectPath(), QStringLiteral("/de/zandrit/Zandrit/WidgetHost"));
        QCOMPARE(WidgetHostBus::reloadTimelinesMethod, QLatin1String("ReloadTimelines"));
        QCOMPARE(WidgetHostBus::widgetKind, QLatin1String("ZandritWidget"));
    }
};

QTEST_GUILESS_MAIN(TestWidgetIntents)
#include "tst_widget_intents.moc"
