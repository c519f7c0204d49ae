#include "widget/sectionplanner.h"

#include "widget/widgettext.h"

#include <QHash>

namespace SectionPlanner {

namespace {

constexpr int cardCost = 32;
constexpr int cardSpacing = 8;
constexpr int iconLine = 44;
constexpr int textLine = 41;

struct Section
{
    WidgetGroup group;
    QList<Tile> tiles;
};

// One section per group id that has tiles, in the order of the groups; a group whose id came
// before gets none. The tiles are sorted to their groups in one pass, so many groups cost no
// more than a look-up each.
QList<Section> sections(const QList<Tile> &tiles, const QList<WidgetGroup> &groups)
{
    QHash<QString, QList<Tile>> byGroup;
    for (const Tile &tile : tiles)
        byGroup[tile.groupID].append(tile);
    QList<Section> result;
    for (const WidgetGroup &group : groups) {
        const auto found = byGroup.find(group.id);
        if (found == byGroup.end())
            continue;
        if (!found->isEmpty())
            result.append(Section{group, *found});
        // Taken: a later group of the same id finds nothing, and the tiles are not left over.
        found->clear();
    }
    Section rest{ungrouped(), {}};
    for (const Tile &tile : tiles) {
        const auto found = byGroup.constFind(tile.groupID);
        if (found != byGroup.cend() && !found->isEmpty())
            rest.tiles.append(tile);
    }
    if (!rest.tiles.isEmpty())
        result.append(rest);
    return result;
}

QString planId(const WidgetGroup &group, int column)
{
    return group.id + QLatin1Char('#') + QString::number(column);
}

} // namespace

int columns(WidgetFamily family)
{
    return family == WidgetFamily::ExtraLarge ? 2 : 1;
}

int iconsPerRow(WidgetFamily family)
{
    return family == WidgetFamily::ExtraLarge ? 6 : 5;
}

int rowsPerLine(WidgetFamily family)
{
    return family == WidgetFamily::ExtraLarge ? 2 : 1;
}

int budget(bool hasFooter, bool hasBar, bool hasStatusRow, bool hasInfoRow)
{
    int height = 312;
    if (hasFooter) {
        height = 298;
        if (hasStatusRow)
            height -= 18;
        if (hasInfoRow)
            height -= 18;
    }
    if (hasBar)
        height -= 36;
    return height;
}

WidgetGroup ungrouped()
{
    return {QStringLiteral("ungrouped"), WidgetText::tr("Ohne Gruppe"),
            QStringLiteral("square.stack")};
}

QList<SectionPlan> plan(const QList<Tile> &tiles, const QList<WidgetGroup> &groups,
                        WidgetFamily family, bool hasFooter, bool hasBar,
                        const QSet<QString> &collapsed, bool hasStatusRow, bool hasInfoRow)
{
    const int columnCount = columns(family);
    const int perRow = iconsPerRow(family);
    const bool pairs = rowsPerLine(family) == 2;
    QList<int> remaining(columnCount, budget(hasFooter, hasBar, hasStatusRow, hasInfoRow));
    QList<int> cards(columnCount, 0);
    int current = 0;
    QList<SectionPlan> plans;

    for (const Section &section : sections(tiles, groups)) {
        if (collapsed.contains(section.group.id)) {
            const auto cost = [&](int column) {
                return cards[column] > 0 ? cardSpacing + cardCost : cardCost;
            };
            if (cost(current) > remaining[current]) {
                if (current + 1 >= columnCount || cost(current + 1) > remaining[current + 1])
                    return plans;
                ++current;
            }
            remaining[current] -= cost(current);
            ++cards[current];
            plans.append({planId(section.group, current),
                          section.group,
                          {},
                          current,
                          int(section.tiles.size())});
            continue;
        }

        qsizetype next = 0; // the section's first tile not yet placed
        while (true) {
            int available = remaining[current] - (cards[current] > 0 ? cardSpacing : 0) - cardCost;
            QList<Segment> segments;
            while (next < section.tiles.size()) {
                const Tile &tile = section.tiles[next];
                const bool joins = !segments.isEmpty() && segments.last().isApps == tile.isApp;
                int cost = tile.isApp ? iconLine : textLine;
                if (joins) {
                    const qsizetype count = segments.last().tiles.size();
                    if (tile.isApp)
                        cost = count % perRow == 0 ? iconLine : 0;
                    else
                        cost = pairs && count % 2 == 1 ? 0 : textLine;
                }
                if (cost > available)
                    break;
                available -= cost;
                if (joins)
                    segments.last().tiles.append(tile);
                else
                    segments.append({int(segments.size()), tile.isApp, {tile}});
                ++next;
            }
            if (!segments.isEmpty()) {
                plans.append({planId(section.group, current), section.group, segments, current,
                              std::nullopt});
                remaining[current] = available;
                ++cards[current];
            }
            if (next >= section.tiles.size())
                break;
            if (current + 1 >= columnCount)
                return plans;
            ++current;
        }
    }
    return plans;
}

} // namespace SectionPlanner
