// The timeline provider: which entries, chips, sections and system data a placed widget gets
// from the feed, its configuration, the view-state files and its family.

#include "shared/widgetshared.h"
#include "support/testhome.h"
#include "support/widgetcontainer.h"
#include "widget/chips.h"
#include "widget/provider.h"
#include "widget/systeminfo.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

Q_DECLARE_METATYPE(WidgetData)
Q_DECLARE_METATYPE(WidgetFamily)
Q_DECLARE_METATYPE(SelectItemsIntent)
Q_DECLARE_METATYPE(QList<FilterChip>)
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<WidgetStatus>)

using FeedBuilder::item;

namespace {

using namespace SampleIds;
const QString deleted = QStringLiteral("DDDDDDDD-0000-0000-0000-000000000000");

// Three groups (the third without entries) and five entries: A and D in the first group, C in
// the second, B without group, E in a group the feed does not have.
WidgetData groupedFeed()
{
    WidgetData feed;
    feed.groups = {FeedBuilder::group(g1, QStringLiteral("Werkzeuge"), QStringLiteral("hammer")),
                   FeedBuilder::group(g2, QStringLiteral("Projekte"), QStringLiteral("folder")),
                   FeedBuilder::group(g3, QStringLiteral("Leer"), QStringLiteral("tray"))};
    feed.items = {item(a, QStringLiteral("Alpha"), g1), item(b, QStringLiteral("Beta")),
                  item(c, QStringLiteral("Gamma"), g2), item(d, QStringLiteral("Delta"), g1),
                  item(e, QStringLiteral("Epsilon"), QStringLiteral("gone"))};
    feed.status = FeedBuilder::onePort();
    return feed;
}

// The grouped feed's chips with the chip of `active` (empty: "Alle") on.
QList<FilterChip> chips(const QString &active)
{
    return {
        {QString(), QStringLiteral("Alle"), QStringLiteral("square.grid.2x2"), active.isEmpty()},
        {g1, QStringLiteral("Werkzeuge"), QStringLiteral("hammer"), active == g1},
        {g2, QStringLiteral("Projekte"), QStringLiteral("folder"), active == g2},
        {g3, QStringLiteral("Leer"), QStringLiteral("tray"), active == g3}};
}

SelectItemsIntent chosen(const QStringList &ids, bool showAll = false)
{
    SelectItemsIntent configuration;
    QList<ItemEntity> items;
    for (const QString &id : ids)
        items.append({id, QStringLiteral("Name von ") + id});
    configuration.items = items;
    configuration.showAll = showAll;
    return configuration;
}

QStringList tileIds(const ZandritEntry &entry)
{
    QStringList ids;
    for (const Tile &tile : entry.tiles)
        ids.append(tile.id);
    return ids;
}

QStringList sorted(const QSet<QString> &set)
{
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list;
}

QByteArray describe(const QList<FilterChip> &chips)
{
    QStringList parts;
    for (const FilterChip &chip : chips)
        parts << QStringLiteral("[%1|%2|%3|%4]")
                     .arg(chip.id, chip.name, chip.symbol, chip.isActive ? "on" : "off");
    return parts.join(u' ').toUtf8();
}

} // namespace

class TestWidgetProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entryShape_data()
    {
        QTest::addColumn<WidgetData>("feed");
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<SelectItemsIntent>("configuration");
        QTest::addColumn<QByteArray>("filterFile");
        QTest::addColumn<QStringList>("tiles");
        QTest::addColumn<int>("total");
        QTest::addColumn<QList<FilterChip>>("chips");
        QTest::addColumn<bool>("sectioned");
        QTest::addColumn<QString>("moreTarget");
        QTest::addColumn<QStringList>("collapsed");

        const WidgetData grouped = groupedFeed();
        const SelectItemsIntent none;
        const QStringList all{a, b, c, d, e};
        const QStringList g1Collapsed{g1};
        const QList<FilterChip> noChips;
        const auto L = WidgetFamily::Large;

        // The chosen entries come in feed order, whatever the configuration's order; a chosen
        // id that is gone drops out; a stored filter plays no part.
        QTest::newRow("chosen entries")
            << grouped << L << chosen({d, deleted, a}) << g2.toUtf8() << QStringList{a, d} << 2
            << noChips << false << QString() << QStringList();
        QTest::newRow("show all ignores the choice")
            << grouped << L << chosen({d}, true) << QByteArray() << all << 5 << chips({}) << true
            << QString() << g1Collapsed;
        QTest::newRow("show all with a filter")
            << grouped << L << chosen({d}, true) << g2.toUtf8() << QStringList{c} << 1 << chips(g2)
            << false << g2 << QStringList();
        QTest::newRow("every chosen entry deleted")
            << grouped << L << chosen({deleted}) << QByteArray() << all << 5 << chips({}) << true
            << QString() << g1Collapsed;
        QTest::newRow("empty choice") << grouped << L << chosen({}) << QByteArray() << all << 5
                                      << chips({}) << true << QString() << g1Collapsed;
        QTest::newRow("filter to a group")
            << grouped << L << none << g1.toUtf8() << QStringList{a, d} << 2 << chips(g1) << false
            << g1 << QStringList();
        QTest::newRow("filter to an empty group")
            << grouped << L << none << g3.toUtf8() << QStringList() << 0 << chips(g3) << false << g3
            << QStringList();
        QTest::newRow("filter naming no group")
            << grouped << L << none << QByteArray("FFFFFFFF-0000-0000-0000-000000000000") << all
            << 5 << chips({}) << true << QString() << g1Collapsed;
        QTest::newRow("filter of the orphan entry's group")
            << grouped << L << none << QByteArray("gone") << all << 5 << chips({}) << true
            << QString() << g1Collapsed;
        QTest::newRow("medium with groups")
            << grouped << WidgetFamily::Medium << none << QByteArray() << all << 5 << chips({})
            << false << QString() << QStringList();
        QTest::newRow("medium with a filter")
            << grouped << WidgetFamily::Medium << none << g2.toUtf8() << QStringList{c} << 1
            << chips(g2) << false << g2 << QStringList();
        QTest::newRow("extra large sectioned")
            << grouped << WidgetFamily::ExtraLarge << none << QByteArray() << all << 5 << chips({})
            << true << QString() << g1Collapsed;

        // A group id named twice gives one chip, the first group's.
        WidgetData twice = grouped;
        twice.groups.insert(
            2, FeedBuilder::group(g1, QStringLiteral("Doppelt"), QStringLiteral("star")));
        QTest::newRow("group id twice") << twice << L << none << g1.toUtf8() << QStringList{a, d}
                                        << 2 << chips(g1) << false << g1 << QStringList();

        WidgetData ungrouped = grouped;
        for (WidgetItem &each : ungrouped.items)
            each.groupID = each.id == e ? QStringLiteral("gone") : QString();
        QTest::newRow("large with groups but no grouped entry")
            << ungrouped << L << none << QByteArray() << all << 5 << chips({}) << false << QString()
            << QStringList();

        QTest::newRow("small") << grouped << WidgetFamily::Small << none << g2.toUtf8()
                               << QStringList{a} << 5 << noChips << false << QString()
                               << QStringList();
        QTest::newRow("small with chosen entries")
            << grouped << WidgetFamily::Small << chosen({d, c}) << QByteArray() << QStringList{c}
            << 2 << noChips << false << QString() << QStringList();

        WidgetData withoutGroups = grouped;
        withoutGroups.groups.clear();
        QTest::newRow("feed without groups") << withoutGroups << L << none << g1.toUtf8() << all
                                             << 5 << noChips << false << QString() << QStringList();

        WidgetData fifty;
        fifty.items = FeedBuilder::numberedItems(QStringLiteral("N"), 50);
        QStringList forty;
        for (int i = 1; i <= 40; ++i)
            forty << QStringLiteral("N-%1").arg(i);
        QTest::newRow("extra large with 50 entries")
            << fifty << WidgetFamily::ExtraLarge << none << QByteArray() << forty << 50 << noChips
            << false << QString() << QStringList();
        QTest::newRow("large with 50 entries")
            << fifty << L << none << QByteArray() << forty.first(17) << 50 << noChips << false
            << QString() << QStringList();
        QTest::newRow("medium with 50 entries")
            << fifty << WidgetFamily::Medium << none << QByteArray() << forty.first(7) << 50
            << noChips << false << QString() << QStringList();
    }

    void entryShape()
    {
        QFETCH(WidgetData, feed);
        QFETCH(WidgetFamily, family);
        QFETCH(SelectItemsIntent, configuration);
        QFETCH(QByteArray, filterFile);
        QFETCH(QStringList, tiles);
        QFETCH(int, total);
        QFETCH(QList<FilterChip>, chips);
        QFETCH(bool, sectioned);
        QFETCH(QString, moreTarget);
        QFETCH(QStringList, collapsed);

        TestHome home;
        WidgetContainer::writeFeed(feed);
        if (!filterFile.isNull())
            WidgetContainer::writeFilter(filterFile);
        WidgetContainer::writeCollapsed(g1.toUtf8() + "\n");

        const QDateTime before = QDateTime::currentDateTime();
        const ZandritEntry entry = Provider().snapshot(configuration, family);

        QCOMPARE(tileIds(entry), tiles);
        QCOMPARE(entry.total, total);
        QVERIFY2(entry.chips == chips, describe(entry.chips) + "\nexpected\n" + describe(chips));
        QCOMPARE(entry.sectioned, sectioned);
        QCOMPARE(entry.moreTarget, moreTarget);
        QCOMPARE(sorted(entry.collapsed), collapsed);
        QCOMPARE(entry.groups, feed.groups);
        QVERIFY(entry.date >= before && entry.date <= QDateTime::currentDateTime());
        // Only the widget's own intents write; building an entry leaves the files alone.
        QCOMPARE(WidgetContainer::readFilter(), filterFile);
        QCOMPARE(WidgetContainer::readCollapsed(), g1.toUtf8() + "\n");
    }

    // 100,000 groups without entries beside 100,000 entries whose group is none of them: each
    // entry's group is looked up in a set, once per entry, and only for the sizes that can be
    // sectioned. (Comparing every entry with every group would take 10^10 comparisons here, far
    // beyond the test's time limit.)
    void manyGroupsAndEntries()
    {
        TestHome home;
        constexpr int count = 100000;
        WidgetData feed;
        for (int i = 0; i < count; ++i) {
            const QString tail = QStringLiteral("%1").arg(i, 12, 10, QLatin1Char('0'));
            feed.groups.append(FeedBuilder::group(QStringLiteral("11111111-0000-0000-0000-") + tail,
                                                  QStringLiteral("G"), QStringLiteral("folder")));
            feed.items.append(item(QStringLiteral("AAAAAAAA-0000-0000-0000-") + tail,
                                   QStringLiteral("E"),
                                   QStringLiteral("22222222-0000-0000-0000-") + tail));
        }
        feed.items.last().groupID = feed.groups.first().id;
        WidgetContainer::writeFeed(feed);
        for (const WidgetFamily family : WidgetFamilies::all) {
            const ZandritEntry entry = Provider().snapshot({}, family);
            QCOMPARE(entry.total, count);
            QCOMPARE(entry.sectioned,
                     family == WidgetFamily::Large || family == WidgetFamily::ExtraLarge);
            QCOMPARE(entry.chips.size(), family == WidgetFamily::Small ? 0 : FilterBar::mostChips);
        }
    }

    // Of 100,000 groups only the chips a bar can show are made: the first ones in the feed's
    // order, and the active chip wherever its group stands; a group id named twice still gets
    // the chip of its first group.
    void chipsOfManyGroups_data()
    {
        QTest::addColumn<int>("active"); // index of the filtered group; -1 for none
        QTest::addColumn<bool>("twice"); // the groups come again, in the same order, renamed
        for (const bool twice : {false, true}) {
            const char *suffix = twice ? " ids twice" : "";
            QTest::addRow("no filter%s", suffix) << -1 << twice;
            QTest::addRow("early filter%s", suffix) << 5 << twice;
            QTest::addRow("last shown filter%s", suffix) << int(FilterBar::mostChips - 2) << twice;
            QTest::addRow("first hidden filter%s", suffix)
                << int(FilterBar::mostChips - 1) << twice;
            QTest::addRow("late filter%s", suffix) << 99999 << twice;
        }
    }

    void chipsOfManyGroups()
    {
        QFETCH(int, active);
        QFETCH(bool, twice);
        TestHome home;
        constexpr int count = 100000;
        WidgetData feed;
        const auto groupId = [](int i) {
            return QStringLiteral("11111111-0000-0000-0000-%1").arg(i, 12, 10, QLatin1Char('0'));
        };
        for (int i = 0; i < count; ++i)
            feed.groups.append(FeedBuilder::group(groupId(i), QStringLiteral("G%1").arg(i),
                                                  QStringLiteral("folder")));
        if (twice) {
            for (int i = 0; i < count; ++i)
                feed.groups.append(FeedBuilder::group(groupId(i), QStringLiteral("H%1").arg(i),
                                                      QStringLiteral("star")));
        }
        feed.items.append(item(QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001"),
                               QStringLiteral("E"), groupId(0)));
        WidgetContainer::writeFeed(feed);
        if (active >= 0)
            WidgetContainer::writeFilter(groupId(active).toUtf8());

        // All chips, made one per group id as the bar would have them without a limit.
        QList<FilterChip> all{{QString(), QStringLiteral("Alle"),
                               QStringLiteral("square.grid.2x2"), active < 0}};
        for (int i = 0; i < count; ++i)
            all.append({groupId(i), QStringLiteral("G%1").arg(i), QStringLiteral("folder"),
                        i == active});
        QList<FilterChip> expected = all.first(FilterBar::mostChips);
        if (active >= FilterBar::mostChips - 1)
            expected.append(all[active + 1]);

        for (const WidgetFamily family : {WidgetFamily::Medium, WidgetFamily::Large}) {
            const ZandritEntry entry = Provider().snapshot({}, family);
            QVERIFY2(entry.chips == expected,
                     describe(entry.chips.mid(FilterBar::mostChips - 2)) + "\nexpected\n"
                         + describe(expected.mid(FilterBar::mostChips - 2)));
            QCOMPARE(entry.chips.size(), expected.size());
            QCOMPARE(entry.moreTarget, active < 0 ? QString() : groupId(active));
        }
    }

    void tilesCopyTheFeedEntries()
    {
        TestHome home;
        WidgetItem full = item(a, QStringLiteral("Editor"), g1);
        full.isApp = true;
        full.subtitle = QStringLiteral("~/Projekte/zandrit");
        full.isRunning = true;
        full.branch = QStringLiteral("main");
        full.gitChanges = 3;
        full.gitAhead = 1;
        full.gitBehind = 0;
        WidgetData feed;
        feed.items = {full, item(b, QStringLiteral("Ohne Bild")),
                      item(c, QStringLiteral("Kaputtes Bild"))};
        WidgetContainer::writeFeed(feed);
        WidgetContainer::writeIcon(a, WidgetContainer::png(Qt::red, 24));
        WidgetContainer::writeIcon(c, "not a png");

        const ZandritEntry entry = Provider().snapshot({}, WidgetFamily::Large);
        QCOMPARE(entry.tiles.size(), 3);
        const Tile &tile = entry.tiles.at(0);
        QCOMPARE(tile.id, a);
        QCOMPARE(tile.name, QStringLiteral("Editor"));
        QVERIFY(tile.isApp);
        QCOMPARE(tile.subtitle, QStringLiteral("~/Projekte/zandrit"));
        QVERIFY(tile.isRunning);
        QCOMPARE(tile.branch, QStringLiteral("main"));
        QCOMPARE(tile.groupID, g1);
        QCOMPARE(tile.gitSummary, QStringLiteral("●3 ↑1"));
        QVERIFY(tile.icon);
        QCOMPARE(tile.icon->size(), QSize(24, 24));
        QCOMPARE(QColor(tile.icon->pixel(5, 5)), QColor(Qt::red));

        QCOMPARE(entry.tiles.at(1).name, QStringLiteral("Ohne Bild"));
        QVERIFY(!entry.tiles.at(1).icon);
        QVERIFY(!entry.tiles.at(1).isApp);
        QCOMPARE(entry.tiles.at(1).gitSummary, QString());
        QVERIFY(!entry.tiles.at(2).icon);
    }

    // An entry id that is no plain file name never reaches outside the icons folder.
    void iconOfAnUnsafeIdIsNotLoaded()
    {
        TestHome home;
        WidgetData feed;
        feed.items = {item(QStringLiteral("../outside"), QStringLiteral("Fremd"))};
        WidgetContainer::writeFeed(feed);
        TestHome::writeFile(WidgetContainer::path() + QStringLiteral("/outside.png"),
                            WidgetContainer::png(Qt::blue));
        const ZandritEntry entry = Provider().snapshot({}, WidgetFamily::Large);
        QCOMPARE(entry.tiles.size(), 1);
        QVERIFY(!entry.tiles.first().icon);
    }

    void unusableFeedIsEmpty_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::newRow("no file") << QStringLiteral("none");
        QTest::newRow("not JSON") << QStringLiteral("garbage");
        QTest::newRow("not strict JSON") << QStringLiteral("lenient");
        QTest::newRow("an entry without id") << QStringLiteral("no id");
        QTest::newRow("feed is a folder") << QStringLiteral("folder");
        QTest::newRow("no container") << QStringLiteral("no container");
    }

    void unusableFeedIsEmpty()
    {
        QFETCH(QString, problem);
        TestHome home;
        if (problem == u"garbage")
            WidgetContainer::writeFeedText("{\"groups\":[],\"items\":[");
        else if (problem == u"lenient")
            WidgetContainer::writeFeedText(
                "{\"groups\":[],\"items\":[{\"id\":\"A\",\"name\":\"\\x41\"}]}");
        else if (problem == u"no id")
            WidgetContainer::writeFeedText(
                "{\"groups\":[],\"items\":[{\"name\":\"A\"},{\"id\":\"B\",\"name\":\"B\"}]}");
        else if (problem == u"folder")
            QVERIFY(QDir().mkpath(WidgetContainer::path() + QStringLiteral("/widget-data.json")));
        else if (problem == u"no container") {
            QVERIFY(QDir(home.dataHome()).removeRecursively());
            TestHome::writeFile(home.dataHome(), "a file where the data folder belongs");
            QVERIFY(!WidgetShared::containerURL());
        }

        const ZandritEntry entry = Provider().snapshot({}, WidgetFamily::Large);
        QVERIFY(entry.tiles.isEmpty());
        QVERIFY(entry.chips.isEmpty());
        QVERIFY(entry.groups.isEmpty());
        QCOMPARE(entry.total, 0);
        QVERIFY(!entry.sectioned);
        // Both display flags count as on; there is no status.
        QVERIFY(entry.system);
        QVERIFY(entry.system->showDisk);
        QVERIFY(entry.system->showNetwork);
        QVERIFY(!entry.system->status);
    }

    void systemSnapshot_data()
    {
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<bool>("showSystemBar");
        QTest::addColumn<std::optional<bool>>("showDisk");
        QTest::addColumn<std::optional<bool>>("showNetwork");
        QTest::addColumn<std::optional<WidgetStatus>>("status");
        QTest::addColumn<bool>("hasSnapshot");
        QTest::addColumn<bool>("hasStatus");

        const std::optional<bool> absent;
        const std::optional<bool> on = true;
        const std::optional<bool> off = false;
        const std::optional<WidgetStatus> noStatus;
        const std::optional<WidgetStatus> emptyStatus = WidgetStatus();
        const std::optional<WidgetStatus> port = FeedBuilder::onePort();
        std::optional<WidgetStatus> tailscaleOff = WidgetStatus();
        tailscaleOff->tailscale = false;
        const auto S = WidgetFamily::Small;
        const auto M = WidgetFamily::Medium;
        const auto L = WidgetFamily::Large;
        const auto XL = WidgetFamily::ExtraLarge;

        QTest::newRow("large, flags absent")
            << L << true << absent << absent << port << true << true;
        QTest::newRow("extra large, flags on") << XL << true << on << on << port << true << true;
        QTest::newRow("medium never has the status")
            << M << true << absent << absent << port << true << false;
        QTest::newRow("small never has a bar") << S << true << on << on << port << false << false;
        QTest::newRow("bar switched off") << L << false << on << on << port << false << false;
        QTest::newRow("disk only") << L << true << on << off << noStatus << true << false;
        QTest::newRow("network only") << M << true << off << on << noStatus << true << false;
        QTest::newRow("both off, no status")
            << L << true << off << off << noStatus << false << false;
        QTest::newRow("both off, empty status")
            << L << true << off << off << emptyStatus << false << false;
        QTest::newRow("both off, one port") << L << true << off << off << port << true << true;
        QTest::newRow("both off, tailscale off is a status")
            << XL << true << off << off << tailscaleOff << true << true;
        QTest::newRow("both off, one port, medium")
            << M << true << off << off << port << false << false;
    }

    void systemSnapshot()
    {
        QFETCH(WidgetFamily, family);
        QFETCH(bool, showSystemBar);
        QFETCH(std::optional<bool>, showDisk);
        QFETCH(std::optional<bool>, showNetwork);
        QFETCH(std::optional<WidgetStatus>, status);
        QFETCH(bool, hasSnapshot);
        QFETCH(bool, hasStatus);

        TestHome home;
        WidgetData feed;
        feed.items = FeedBuilder::numberedItems(QStringLiteral("S"), 2);
        feed.showDisk = showDisk;
        feed.showNetwork = showNetwork;
        feed.status = status;
        WidgetContainer::writeFeed(feed);
        SelectItemsIntent configuration;
        configuration.showSystemBar = showSystemBar;

        const ZandritEntry entry = Provider().snapshot(configuration, family);
        QCOMPARE(bool(entry.system), hasSnapshot);
        if (!hasSnapshot)
            return;
        QCOMPARE(entry.system->showDisk, showDisk.value_or(true));
        QCOMPARE(entry.system->showNetwork, showNetwork.value_or(true));
        QCOMPARE(bool(entry.system->status), hasStatus);
        if (hasStatus)
            QCOMPARE(*entry.system->status, *status);
        // Free space and address are worked out whichever item is shown.
        QVERIFY(SystemInfo::freeSpace());
        QVERIFY(entry.system->freeSpace);
        static const QRegularExpression freeText(
            QStringLiteral("^\\d{1,3}(,\\d{1,2})? (Byte|kB|MB|GB|TB|PB|EB) frei$"));
        QVERIFY2(freeText.match(*entry.system->freeSpace).hasMatch(),
                 qPrintable(*entry.system->freeSpace));
        QCOMPARE(entry.system->ip, SystemInfo::localIPv4());
    }

    void everyCallReadsTheFilesAnew()
    {
        TestHome home;
        WidgetData feed = groupedFeed();
        WidgetContainer::writeFeed(feed);
        const Provider provider;
        QCOMPARE(provider.snapshot({}, WidgetFamily::Large).total, 5);

        WidgetContainer::writeFilter(g2.toUtf8());
        QCOMPARE(tileIds(provider.snapshot({}, WidgetFamily::Large)), QStringList{c});

        feed.items.append(item(QStringLiteral("NEW"), QStringLiteral("Neu"), g2));
        WidgetContainer::writeFeed(feed);
        QCOMPARE(tileIds(provider.snapshot({}, WidgetFamily::Large)),
                 (QStringList{c, QStringLiteral("NEW")}));

        WidgetContainer::writeIcon(c, WidgetContainer::png(Qt::green));
        QVERIFY(provider.snapshot({}, WidgetFamily::Large).tiles.first().icon);
    }

    void timelineHasOneEntryAndAsksAgainAfter900Seconds()
    {
        TestHome home;
        WidgetContainer::writeFeed(groupedFeed());
        const QDateTime before = QDateTime::currentDateTime();
        const Timeline timeline = Provider().timeline(chosen({b}), WidgetFamily::Medium);
        const QDateTime after = QDateTime::currentDateTime();

        QCOMPARE(timeline.entries.size(), 1);
        QCOMPARE(tileIds(timeline.entries.first()), QStringList{b});
        QVERIFY(timeline.reloadAfter >= before.addSecs(900));
        QVERIFY(timeline.reloadAfter <= after.addSecs(900));
        QCOMPARE(Provider::reloadInterval, std::chrono::seconds(900));
    }

    void placeholderHasFourSampleTiles()
    {
        TestHome home;
        WidgetContainer::writeFeed(groupedFeed());
        const QDateTime before = QDateTime::currentDateTime();
        const ZandritEntry entry = Provider().placeholder();

        QCOMPARE(tileIds(entry), (QStringList{"1", "2", "3", "4"}));
        for (int i = 0; i < 4; ++i) {
            const Tile &tile = entry.tiles.at(i);
            QCOMPARE(tile.name, QStringLiteral("Eintrag %1").arg(i + 1));
            QCOMPARE(tile.isApp, i < 2);
            QCOMPARE(tile.subtitle, QStringLiteral("~/Ordner"));
            QVERIFY(!tile.icon);
            QVERIFY(!tile.isRunning);
            QVERIFY(tile.branch.isEmpty() && tile.groupID.isEmpty() && tile.gitSummary.isEmpty());
        }
        QCOMPARE(entry.total, 0);
        QVERIFY(!entry.system);
        QVERIFY(entry.groups.isEmpty());
        QVERIFY(!entry.sectioned);
        QVERIFY(entry.chips.isEmpty());
        QVERIFY(entry.moreTarget.isEmpty());
        QVERIFY(entry.collapsed.isEmpty());
        QVERIFY(entry.date >= before);
    }
};

QTEST_GUILESS_MAIN(TestWidgetProvider)
#include "tst_widget_provider.moc"
