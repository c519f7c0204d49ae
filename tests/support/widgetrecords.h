#pragma once

// Builders and comparisons for tests of the widget feed records.

#include "common/jsonwriter.h"
#include "shared/widgetdata.h"

#include <QMetaType>
#include <limits>

Q_DECLARE_METATYPE(WidgetData)
Q_DECLARE_METATYPE(WidgetItem)
Q_DECLARE_METATYPE(WidgetStatus)

namespace WidgetRecords {

inline const QString itemA = QStringLiteral("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");
inline const QString groupA = QStringLiteral("11111111-2222-3333-4444-555555555555");
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
constexpr qint64 int64Min = std::numeric_limits<qint64>::min();

inline WidgetItem makeItem(const QString &id, const QString &name)
{
    WidgetItem item;
    item.id = id;
    item.name = name;
    return item;
}

inline WidgetData withItems(const QList<WidgetItem> &items)
{
    WidgetData data;
    data.items = items;
    return data;
}

inline WidgetData withStatus(const WidgetStatus &status)
{
    WidgetData data;
    data.status = status;
    return data;
}

inline WidgetStatus::Backup makeBackup(std::optional<double> last, std::optional<bool> running,
                                       std::optional<qint64> percent)
{
    WidgetStatus::Backup backup;
    backup.last = last;
    backup.running = running;
    backup.percent = percent;
    return backup;
}

inline WidgetStatus::Host makeHost(const QString &name, bool ok, std::optional<QString> url = {})
{
    return WidgetStatus::Host{name, ok, std::move(url)};
}

// A document with no groups and one item made of `fields`.
inline QByteArray itemDocument(const char *fields)
{
    return QByteArray("{\"groups\":[],\"items\":[{") + fields + "}]}";
}

// A document with no groups, no items and a status made of `fields`.
inline QByteArray statusDocument(const char *fields)
{
    return QByteArray("{\"groups\":[],\"items\":[],\"status\":{") + fields + "}}";
}

// The text without its line breaks and the blanks that follow each of them.
inline QByteArray oneLine(const QByteArray &text)
{
    QByteArray out;
    bool lineStart = false;
    for (const char c : text) {
        if (c == '\n')
            lineStart = true;
        else if (!(lineStart && c == ' ')) {
            lineStart = false;
            out += c;
        }
    }
    return out;
}

inline QByteArray json(const QJsonObject &object)
{
    return JsonWriter::write(object, JsonWriter::Style::Compact).value_or("<not encodable>");
}

// WidgetData has no equality of its own; the feed's contents are compared field by field.
inline bool sameData(const WidgetData &a, const WidgetData &b)
{
    return a.groups == b.groups && a.items == b.items && a.status == b.status
           && a.showDisk == b.showDisk && a.showNetwork == b.showNetwork;
}

inline QByteArray describe(const WidgetData &actual, const WidgetData &expected)
{
    return "\n  actual:   " + json(actual.toJson()) + "\n  expected: " + json(expected.toJson());
}

} // namespace WidgetRecords
