#include "widget/itemquery.h"

#include "widget/widgetfeed.h"

#include <QCoreApplication>
#include <QSet>

QString ItemEntity::typeDisplayName()
{
    return QCoreApplication::translate("Zandrit", "Eintrag");
}

QList<ItemEntity> ItemQuery::entities(const QStringList &ids) const
{
    const QSet<QString> wanted(ids.cbegin(), ids.cend());
    QList<ItemEntity> found;
    for (const WidgetItem &item : WidgetFeed::read().items) {
        if (wanted.contains(item.id))
            found.append({item.id, item.name});
    }
    return found;
}

QList<ItemEntity> ItemQuery::suggestedEntities() const
{
    QList<ItemEntity> all;
    for (const WidgetItem &item : WidgetFeed::read().items)
        all.append({item.id, item.name});
    return all;
}
