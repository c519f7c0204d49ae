#include "widget/placements.h"

#include "common/uuidtext.h"

#include <QSettings>
#include <QStandardPaths>

namespace {

const QString widgetsKey = QStringLiteral("widgets");
const QString itemsKey = QStringLiteral("items");

} // namespace

QString Placements::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Zandrit/zandrit-widget.conf");
}

Placements::Placements(const QString &filePath)
    : m_filePath(filePath)
{
}

QList<PlacedWidget> Placements::load() const
{
    QSettings settings(m_filePath, QSettings::IniFormat);
    QList<PlacedWidget> widgets;
    const int count = settings.beginReadArray(widgetsKey);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        PlacedWidget widget;
        widget.id = settings.value(QStringLiteral("id")).toString();
        if (widget.id.isEmpty())
            widget.id = UuidText::format(QUuid::createUuid());
        widget.family = WidgetFamilies::fromKey(settings.value(QStringLiteral("family")).toString())
                            .value_or(WidgetFamily::Large);
        widget.position = QPoint(settings.value(QStringLiteral("x")).toInt(),
                                 settings.value(QStringLiteral("y")).toInt());
        SelectItemsIntent &configuration = widget.configuration;
        configuration.showAll = settings.value(QStringLiteral("showAll"), false).toBool();
        configuration.showSystemBar =
            settings.value(QStringLiteral("showSystemBar"), true).toBool();
        const int itemCount = settings.beginReadArray(itemsKey);
        QList<ItemEntity> items;
        for (int j = 0; j < itemCount; ++j) {
            settings.setArrayIndex(j);
            items.append({settings.value(QStringLiteral("id")).toString(),
                          settings.value(QStringLiteral("name")).toString()});
        }
        settings.endArray();
        if (!items.isEmpty())
            configuration.items = items;
        widgets.append(widget);
    }
    settings.endArray();
    return widgets;
}

bool Placements::save(const QList<PlacedWidget> &widgets) const
{
    QSettings settings(m_filePath, QSettings::IniFormat);
    settings.remove(widgetsKey);
    settings.beginWriteArray(widgetsKey, int(widgets.size()));
    for (int i = 0; i < widgets.size(); ++i) {
        const PlacedWidget &widget = widgets.at(i);
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("id"), widget.id);
        settings.setValue(QStringLiteral("family"), WidgetFamilies::key(widget.family));
        settings.setValue(QStringLiteral("x"), widget.position.x());
        settings.setValue(QStringLiteral("y"), widget.position.y());
        settings.setValue(QStringLiteral("showAll"), widget.configuration.showAll);
        settings.setValue(QStringLiteral("showSystemBar"), widget.configuration.showSystemBar);
        const QList<ItemEntity> items = widget.configuration.items.value_or(QList<ItemEntity>());
        settings.beginWriteArray(itemsKey, int(items.size()));
        for (int j = 0; j < items.size(); ++j) {
            settings.setArrayIndex(j);
            settings.setValue(QStringLiteral("id"), items.at(j).id);
            settings.setValue(QStringLiteral("name"), items.at(j).name);
        }
        settings.endArray();
    }
    settings.endArray();
    settings.sync();
    return settings.status() == QSettings::NoError;
}

PlacedWidget Placements::make(WidgetFamily family, const QPoint &position)
{
    PlacedWidget widget;
    widget.id = UuidText::format(QUuid::createUuid());
    widget.family = family;
    widget.position = position;
    return widget;
}
