#include "core/storefile.h"

#include "common/jsonreader.h"
#include "common/jsonwriter.h"
#include "common/uuidtext.h"

#include <QJsonArray>
#include <QJsonObject>

namespace StoreFile {
namespace {

using JsonReader::ObjectReader;

QJsonObject encodeItem(const LaunchItem &item)
{
    QJsonObject object{
        {QStringLiteral("appPath"), item.appPath},
        {QStringLiteral("autoStart"), item.autoStart},
        {QStringLiteral("command"), item.command},
        {QStringLiteral("filePath"), item.filePath},
        {QStringLiteral("iconAppPath"), item.iconAppPath},
        {QStringLiteral("id"), UuidText::format(item.id)},
        {QStringLiteral("kind"), LaunchKinds::text(item.kind)},
        {QStringLiteral("name"), item.name},
        {QStringLiteral("terminalAppPath"), item.terminalAppPath},
        {QStringLiteral("workingDirectory"), item.workingDirectory},
    };
    if (item.groupID)
        object.insert(QStringLiteral("groupID"), UuidText::format(*item.groupID));
    if (item.shortcut) {
        object.insert(
            QStringLiteral("shortcut"),
            QJsonObject{{QStringLiteral("carbonKeyCode"), item.shortcut->carbonKeyCode},
                        {QStringLiteral("carbonModifiers"), item.shortcut->carbonModifiers}});
    }
    return object;
}

QJsonObject encodeGroup(const ItemGroup &group)
{
    return {{QStringLiteral("id"), UuidText::format(group.id)},
            {QStringLiteral("name"), group.name},
            {QStringLiteral("symbol"), group.symbol}};
}

std::optional<QUuid> readUuid(ObjectReader &reader, const QString &key, const QString &text)
{
    const auto id = UuidText::parse(text);
    if (!id)
        reader.fail(QStringLiteral("\"%1\" is not a UUID").arg(key));
    return id;
}

// Every key of an entry is optional; null counts as missing.
std::optional<LaunchItem> decodeItem(const QJsonValue &value, const QString &where, QString *error)
{
    ObjectReader reader(value, where);
    LaunchItem item;
    if (const auto text = reader.optionalString(QStringLiteral("id")))
        item.id = readUuid(reader, QStringLiteral("id"), *text).value_or(QUuid());
    if (const auto text = reader.optionalString(QStringLiteral("name")))
        item.name = *text;
    if (const auto text = reader.optionalString(QStringLiteral("kind"))) {
        const auto kind = LaunchKinds::fromText(*text);
        if (!kind)
            reader.fail(QStringLiteral("unknown kind \"%1\"").arg(*text));
        item.kind = kind.value_or(LaunchKind::Terminal);
    }
    item.appPath = reader.optionalString(QStringLiteral("appPath")).value_or(QString());
    item.filePath = reader.optionalString(QStringLiteral("filePath")).value_or(QString());
    item.workingDirectory =
        reader.optionalString(QStringLiteral("workingDirectory")).value_or(QString());
    item.command = reader.optionalString(QStringLiteral("command")).value_or(QString());
    if (const auto text = reader.optionalString(QStringLiteral("terminalAppPath")))
        item.terminalAppPath = *text;
    item.iconAppPath = reader.optionalString(QStringLiteral("iconAppPath")).value_or(QString());
    item.autoStart = reader.optionalBoolean(QStringLiteral("autoStart")).value_or(false);
    if (const auto text = reader.optionalString(QStringLiteral("groupID")))
        item.groupID = readUuid(reader, QStringLiteral("groupID"), *text);
    if (const auto shortcut = reader.optionalObject(QStringLiteral("shortcut"))) {
        ObjectReader combo(*shortcut, where + QStringLiteral(".shortcut"));
        KeyCombo keys;
        keys.carbonKeyCode = combo.integer(QStringLiteral("carbonKeyCode"));
        keys.carbonModifiers = combo.integer(QStringLiteral("carbonModifiers"));
        if (!combo.ok())
            reader.fail(combo.error());
        item.shortcut = keys;
    }
    if (!reader.ok()) {
        *error = reader.error();
        return std::nullopt;
    }
    return item;
}

std::optional<QList<LaunchItem>> decodeItems(const QJsonArray &array, QString *error)
{
    QList<LaunchItem> items;
    items.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        auto item = decodeItem(array.at(i), QStringLiteral("items[%1]").arg(i), error);
        if (!item)
            return std::nullopt;
        items.append(std::move(*item));
    }
    return items;
}

std::optional<Contents> decodeLayout2(const QJsonValue &root, QString *error)
{
    ObjectReader envelope(root, QStringLiteral("document"));
    (void)envelope.integer(QStringLiteral("version"));
    const QJsonArray groupArray = envelope.array(QStringLiteral("groups"));
    const QJsonArray itemArray = envelope.array(QStringLiteral("items"));
    if (!envelope.ok()) {
        *error = envelope.error();
        return std::nullopt;
    }
    Contents contents;
    for (qsizetype i = 0; i < groupArray.size(); ++i) {
        ObjectReader reader(groupArray.at(i), QStringLiteral("groups[%1]").arg(i));
        ItemGroup group;
        group.id = readUuid(reader, QStringLiteral("id"), reader.string(QStringLiteral("id")))
                       .value_or(QUuid());
        group.name = reader.string(QStringLiteral("name"));
        group.symbol = reader.string(QStringLiteral("symbol"));
        if (!reader.ok()) {
            *error = reader.error();
            return std::nullopt;
        }
        contents.groups.append(group);
    }
    auto items = decodeItems(itemArray, error);
    if (!items)
        return std::nullopt;
    contents.items = std::move(*items);
    return contents;
}

} // namespace

QByteArray encode(const QList<ItemGroup> &groups, const QList<LaunchItem> &items)
{
    QJsonArray groupArray;
    for (const ItemGroup &group : groups)
        groupArray.append(encodeGroup(group));
    QJsonArray itemArray;
    for (const LaunchItem &item : items)
        itemArray.append(encodeItem(item));
    const QJsonObject envelope{{QStringLiteral("groups"), groupArray},
                               {QStringLiteral("items"), itemArray},
                               {QStringLiteral("version"), 2}};
    // Only numbers can make the writer fail, and the envelope holds finite integers alone.
    return *JsonWriter::write(envelope, JsonWriter::Style::Pretty);
}

std::optional<Contents> decode(const QByteArray &text, QString *error)
{
    QString ignored;
    QString &reason = error ? *error : ignored;
    const auto root = JsonReader::parse(text, &reason);
    if (!root)
        return std::nullopt;
    QString layout2Error;
    if (auto contents = decodeLayout2(*root, &layout2Error))
        return contents;
    if (root->isArray()) {
        auto items = decodeItems(root->toArray(), &reason);
        if (!items)
            return std::nullopt;
        Contents contents;
        contents.layout = 1;
        contents.items = std::move(*items);
        return contents;
    }
    reason = layout2Error;
    return std::nullopt;
}

} // namespace StoreFile
