#include "widget/provider.h"

#include "common/pngfile.h"
#include "shared/widgetshared.h"
#include "widget/chips.h"
#include "widget/systeminfo.h"
#include "widget/widgetfeed.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <optional>

namespace {

std::optional<QImage> loadIcon(const QString &itemId)
{
    const auto container = WidgetShared::containerURL();
    if (!container)
        return std::nullopt;
    const auto path = WidgetShared::iconPath(*container, itemId);
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A damaged file never reaches libpng, which would say so on the standard error output:
    // the provider reports nothing.
    const QByteArray data = file.readAll();
    if (!PngFile::isIntact(data))
        return std::nullopt;
    QImage image = QImage::fromData(data, "PNG");
    if (image.isNull())
        return std::nullopt;
    return image;
}

Tile makeTile(const WidgetItem &item)
{
    Tile tile;
    tile.id = item.id;
    tile.name = item.name;
    tile.isApp = item.isApp;
    tile.subtitle = item.subtitle;
    tile.icon = loadIcon(item.id);
    tile.isRunning = item.isRunning;
    tile.branch = item.branch;
    tile.groupID = item.groupID;
    tile.gitSummary = item.gitSummary();
    return tile;
}

bool showsStatus(WidgetFamily family)
{
    return family == WidgetFamily::Large || family == WidgetFamily::ExtraLarge;
}

std::optional<SystemSnapshot> systemSnapshot(const SelectItemsIntent &configuration,
                                             WidgetFamily family, const WidgetData &feed,
                                             const std::optional<WidgetStatus> &status)
{
    if (!configuration.showSystemBar || family == WidgetFamily::Small)
        return std::nullopt;
    SystemSnapshot snapshot;
    snapshot.showDisk = feed.showDisk.value_or(true);
    snapshot.showNetwork = feed.showNetwork.value_or(true);
    if (!snapshot.showDisk && !snapshot.showNetwork && (!status || status->isEmpty()))
        return std::nullopt;
    if (const auto bytes = SystemInfo::freeSpace())
        snapshot.freeSpace = SystemInfo::freeSpaceText(*bytes);
    snapshot.ip = SystemInfo::localIPv4();
    snapshot.status = status;
    return snapshot;
}

} // namespace

ZandritEntry Provider::placeholder() const
{
    ZandritEntry entry;
    entry.date = QDateTime::currentDateTime();
    for (int number = 1; number <= 4; ++number) {
        Tile tile;
        tile.id = QString::number(number);
        tile.name = QStringLiteral("Eintrag ") + QString::number(number);
        tile.isApp = number <= 2;
        tile.subtitle = QStringLiteral("~/Ordner");
        entry.tiles.append(tile);
    }
    return entry;
}

ZandritEntry Provider::snapshot(const SelectItemsIntent &configuration, WidgetFamily family) const
{
    return entry(configuration, family, *WidgetFeed::current());
}

Timeline Provider::timeline(const SelectItemsIntent &configuration, WidgetFamily family) const
{
    return timeline(configuration, family, *WidgetFeed::current());
}

Timeline Provider::timeline(const SelectItemsIntent &configuration, WidgetFamily family,
                            const WidgetFeed::Feed &feed) const
{
    Timeline timeline;
    timeline.entries.append(entry(configuration, family, feed));
    timeline.reloadAfter = QDateTime::currentDateTime().addSecs(reloadInterval.count());
    return timeline;
}

ZandritEntry Provider::entry(const SelectItemsIntent &configuration, WidgetFamily family,
                             const WidgetFeed::Feed &shared) const
{
    const WidgetData &feed = shared.data;

    const QStringList chosen = configuration.chosenIds();
    const QSet<QString> chosenIds(chosen.cbegin(), chosen.cend());
    QList<WidgetItem> selection;
    for (const WidgetItem &item : feed.items) {
        if (chosenIds.contains(item.id))
            selection.append(item);
    }

    QList<WidgetItem> source;
    QList<FilterChip> chips;
    QString filter;
    if (!selection.isEmpty()) {
        source = selection;
    } else if (family == WidgetFamily::Small || feed.groups.isEmpty()) {
        source = feed.items;
    } else {
        filter = WidgetShared::loadFilter();
        if (!filter.isEmpty()
            && std::none_of(feed.groups.cbegin(), feed.groups.cend(),
                            [&](const WidgetGroup &group) { return group.id == filter; }))
            filter.clear();
        for (const WidgetItem &item : feed.items) {
            if (filter.isEmpty() || item.groupID == filter)
                source.append(item);
        }
        chips.append({QString(), QCoreApplication::translate("Zandrit", "Alle"),
                      QStringLiteral("square.grid.2x2"), filter.isEmpty()});
        // One chip per group id: a feed that names an id twice gets the chip of the first. Only
        // the chips a bar can show are made, and the active one wherever it stands.
        QSet<QString> chipIds;
        bool activeMade = filter.isEmpty();
        for (const WidgetGroup &group : feed.groups) {
            const bool full = chips.size() >= FilterBar::mostChips;
            if (full && activeMade)
                break;
            if (full && group.id != filter)
                continue;
            if (chipIds.contains(group.id))
                continue;
            chipIds.insert(group.id);
            const bool active = group.id == filter;
            activeMade = activeMade || active;
            chips.append({group.id, group.name, group.symbol, active});
        }
    }

    ZandritEntry entry;
    const int cap = WidgetFamilies::tileCap(family);
    for (const WidgetItem &item : source.first(std::min<qsizetype>(cap, source.size())))
        entry.tiles.append(makeTile(item));
    entry.total = int(source.size());

    const std::optional<WidgetStatus> status =
        showsStatus(family) ? feed.status : std::optional<WidgetStatus>();
    entry.system = systemSnapshot(configuration, family, feed, status);

    const bool mediumWithChips = family == WidgetFamily::Medium && !chips.isEmpty();
    // Sections need an entry in a group of the feed; without a selection or a filter the source
    // is every entry of the feed, whose answer comes with the feed.
    entry.sectioned = selection.isEmpty() && filter.isEmpty() && family != WidgetFamily::Small
                      && !mediumWithChips && shared.anyItemGrouped;
    if (entry.sectioned)
        entry.collapsed = WidgetShared::loadCollapsed();

    entry.date = QDateTime::currentDateTime();
    entry.groups = feed.groups;
    entry.chips = chips;
    entry.moreTarget = filter;
    return entry;
}
