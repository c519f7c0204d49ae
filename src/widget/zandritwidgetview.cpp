#include "widget/zandritwidgetview.h"

#include "shared/widgetshared.h"
#include "widget/chips.h"
#include "widget/sectionedlayout.h"
#include "widget/sectionplanner.h"
#include "widget/splitlayout.h"
#include "widget/textfit.h"
#include "widget/tiles.h"
#include "widget/widgettext.h"

ZandritWidgetView::Content ZandritWidgetView::content() const
{
    if (entry.tiles.isEmpty())
        return Content::Empty;
    if (family == WidgetFamily::Small)
        return Content::Small;
    if (entry.sectioned)
        return Content::Sectioned;
    return Content::Split;
}

QString ZandritWidgetView::emptyText()
{
    return WidgetText::tr("Keine Einträge.\nZandrit öffnen und anlegen.");
}

ZandritEntry ZandritWidgetView::drawable(const ZandritEntry &entry)
{
    constexpr qsizetype mostChips = FilterBar::mostChips;
    ZandritEntry kept = entry;
    QSet<QString> named;
    for (Tile &tile : kept.tiles) {
        named.insert(tile.groupID);
        tile.name = TextFit::compacted(tile.name);
        tile.subtitle = TextFit::compacted(tile.subtitle);
        tile.branch = TextFit::compacted(tile.branch);
        tile.gitSummary = TextFit::compacted(tile.gitSummary);
    }
    kept.groups.clear();
    kept.collapsed.clear();
    for (const WidgetGroup &group : entry.groups) {
        if (!named.contains(group.id))
            continue;
        named.remove(group.id); // a later group of the same id draws nothing
        kept.groups.append(
            {group.id, TextFit::compacted(group.name), TextFit::compacted(group.symbol)});
        if (entry.collapsed.contains(group.id))
            kept.collapsed.insert(group.id);
    }
    // The group of the tiles of no group, which can be collapsed too.
    if (entry.collapsed.contains(SectionPlanner::ungrouped().id))
        kept.collapsed.insert(SectionPlanner::ungrouped().id);
    if (entry.chips.size() > mostChips) {
        kept.chips = entry.chips.first(mostChips);
        for (qsizetype i = mostChips; i < entry.chips.size(); ++i) {
            if (entry.chips[i].isActive)
                kept.chips.append(entry.chips[i]);
        }
    }
    for (FilterChip &chip : kept.chips) {
        chip.name = TextFit::compacted(chip.name);
        chip.symbol = TextFit::compacted(chip.symbol);
    }
    if (kept.system && kept.system->status) {
        for (WidgetStatus::Host &host : kept.system->status->hosts)
            host.name = TextFit::compacted(host.name);
    }
    return kept;
}

WidgetScene ZandritWidgetView::scene(const WidgetStyle &style) const
{
    WidgetScene scene(style, WidgetFamilies::size(family));
    scene.add(SceneShape{scene.rect(), 0, style.background()});
    const qreal margin = WidgetFamilies::contentMargin;
    const QRectF area = scene.rect().adjusted(margin, margin, -margin, -margin);
    const QDateTime now = entry.date.isValid() ? entry.date : QDateTime::currentDateTimeUtc();

    switch (content()) {
    case Content::Empty: {
        qreal y = area.top();
        if (!entry.chips.isEmpty()) {
            FilterBar(entry.chips, std::nullopt)
                .draw(scene, QRectF(area.left(), y, area.width(), FilterBar::height(style)));
            y += FilterBar::height(style) + 12;
        }
        const QString text = emptyText();
        const QRectF bounds = style.metrics(TextStyle::Caption)
                                  .boundingRect(QRectF(0, 0, area.width(), area.bottom() - y),
                                                Qt::AlignHCenter | Qt::TextWordWrap, text);
        scene.add(SceneText{QRectF(area.left(), y, area.width(), bounds.height()), text,
                            TextStyle::Caption, false, style.secondary(),
                            Qt::AlignHCenter | Qt::AlignTop, 1.0, true});
        scene.addLabel(QRectF(area.left(), y, area.width(), bounds.height()),
                       QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        break;
    }
    case Content::Small: {
        const Tile &tile = entry.tiles.constFirst();
        SmallTile{tile}.draw(scene, area);
        const bool shortened = scene.textWidth(tile.name, TextStyle::Caption) > area.width();
        scene.addHotspot({WidgetHotspot::Role::Widget, tile.id, scene.rect(),
                          WidgetShared::runURL(tile.id),
                          shortened ? TextFit::bounded(tile.name) : QString(),
                          AppIcon{tile}.accessibilityLabel()});
        break;
    }
    case Content::Sectioned:
        SectionedLayout{entry.tiles, entry.groups, family,           entry.system,
                        entry.chips, entry.total,  entry.moreTarget, entry.collapsed}
            .draw(scene, area, now);
        break;
    case Content::Split:
        SplitLayout{entry.tiles, family, entry.system, entry.chips, entry.total, entry.moreTarget}
            .draw(scene, area, now);
        break;
    }
    return scene;
}
