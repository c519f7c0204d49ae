#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One feed entry as the configuration's entry picker offers and stores it.
struct ItemEntity
{
    QString id;   // `WidgetItem::id`; the configuration keeps chosen entries by it
    QString name; // `WidgetItem::name`, the entity's title

    // "Eintrag", the name of the entity's type.
    static QString typeDisplayName();

    friend bool operator==(const ItemEntity &, const ItemEntity &) = default;
};

// The entities of the feed. Every call reads the feed anew; an unavailable or undecodable feed
// counts as empty. Nothing is reported.
class ItemQuery
{
public:
    // The feed entries whose id is in `ids`, in feed order; each entry at most once, ids that
    // name no entry give nothing.
    QList<ItemEntity> entities(const QStringList &ids) const;

    // One entity for every feed entry, in feed order.
    QList<ItemEntity> suggestedEntities() const;
};
