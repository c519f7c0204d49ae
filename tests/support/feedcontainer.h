#pragma once

// The shared container of the widget feed in the current test HOME, read back for checks.

#include "buildsettings.h"
#include "core/launchitem.h"
#include "shared/widgetdata.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace FeedContainer {

// $XDG_DATA_HOME/<app group>, worked out here rather than asked of the code under test.
inline QString path()
{
    return QFile::decodeName(qgetenv("XDG_DATA_HOME")) + QLatin1Char('/')
           + QString::fromUtf8(BuildSettings::appGroup);
}

inline QString feedPath()
{
    return path() + QStringLiteral("/widget-data.json");
}

inline QString legacyFeedPath()
{
    return path() + QStringLiteral("/widget-items.json");
}

// An entry's id as the feed and its icon file spell it: upper case, without braces.
inline QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// The names of the icon files of `items`, sorted.
inline QStringList iconNamesOf(const QList<LaunchItem> &items)
{
    QStringList names;
    for (const LaunchItem &item : items)
        names.append(idText(item.id) + QStringLiteral(".png"));
    names.sort();
    return names;
}

inline QString iconsFolder()
{
    return path() + QStringLiteral("/icons");
}

inline QString iconPath(const QString &id)
{
    return iconsFolder() + QLatin1Char('/') + id + QStringLiteral(".png");
}

// Every name in the icons folder, hidden ones, folders and links included, sorted.
inline QStringList iconNames()
{
    return QDir(iconsFolder())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                   QDir::Name);
}

inline QByteArray feedBytes()
{
    return TestHome::readFile(feedPath());
}

inline std::optional<WidgetData> feed()
{
    return WidgetData::decode(feedBytes());
}

// The names of the feed's entries in feed order; empty when there is no readable feed.
inline QStringList feedNames()
{
    QStringList names;
    if (const auto data = feed()) {
        for (const WidgetItem &item : data->items)
            names.append(item.name);
    }
    return names;
}

// The icon file as a straight-alpha image; null when it is missing or no PNG.
inline QImage icon(const QString &id)
{
    QImage image;
    image.loadFromData(TestHome::readFile(iconPath(id)), "PNG");
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace FeedContainer
