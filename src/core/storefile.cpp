/*
 * Turns the store's groups and entries into the store file's JSON text and back. Encoding walks
 * the records once through a JsonWriter document, either into one buffer or piece by piece into a
 * sink, with the keys in a fixed ascending order. Decoding first asks StoreFileDecoder to read the
 * text directly and, only when that gives nothing, parses a JsonReader tree, tries layout 2 and
 * then falls back to a bare array of layout 1. A fault anywhere rejects the whole text, so nothing
 * is ever loaded in part.
 */
#include "core/storefile.h"

#include "common/jsonreader.h"
#include "common/jsonwriter.h"
#include "common/uuidtext.h"
#include "core/storefiledecoder.h"

#include <QJsonArray>
#include <QJsonObject>

namespace StoreFile {
namespace {

using JsonReader::ObjectReader;

// A text that is no UUID marks the reader failed and gives nothing; callers then take the null
// UUID only so that the record stays defined, and it never leaves the decoder, because the
// following ok() check is false.
std::optional<QUuid> readUuid(ObjectReader &reader, const QString &key, const QString &text)
{
    const auto id = UuidText::parse(text);
    if (!id)
        reader.fail(QStringLiteral("\"%1\" is not a UUID").arg(key));
    return id;
}

// Every key of an entry is optional; null counts as missing. `blank` is a new entry without an
// id: a missing id is a new random one.
std::optional<LaunchItem> decodeItem(const QJsonValue &value, const QString &where, QString *error,
                                     const LaunchItem &blank)
{
    ObjectReader reader(value, where);
    // Starting from `blank` means that keys read with a plain `if` (name, kind, terminalAppPath,
    // groupID, shortcut) keep the blank entry's value when they are missing, while the ones read
    // with value_or() become empty or false.
    LaunchItem item = blank;
    if (const auto text = reader.optionalString(QStringLiteral("id")))
        item.id = readUuid(reader, QStringLiteral("id"), *text).value_or(QUuid());
    else
        item.id = QUuid::createUuid();
    if (const auto text = reader.optionalString(QStringLiteral("name")))
        item.name = *text;
    // An unknown kind fails the reader, and Terminal is taken only to keep the item defined until
    // the entry is dropped; a missing kind keeps the blank entry's kind.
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
    // A groupID that is no UUID fails the entry; a missing one leaves the blank entry's group id.
    if (const auto text = reader.optionalString(QStringLiteral("groupID")))
        item.groupID = readUuid(reader, QStringLiteral("groupID"), *text);
    // Both integers are required; the nested reader's error is copied into the entry's reader, so
    // the single ok() check below covers the shortcut too, with its location given as
    // "items[i].shortcut".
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

// Stops at the first entry that fails, leaving in `error` that entry's reason and its "items[i]"
// location; the entries before it are discarded with it.
std::optional<QList<LaunchItem>> decodeItems(const QJsonArray &array, QString *error)
{
    QList<LaunchItem> items;
    items.reserve(array.size());
    // The defaults are made once, not once per entry.
    const LaunchItem blank{QUuid()};
    for (qsizetype i = 0; i < array.size(); ++i) {
        auto item = decodeItem(array.at(i), QStringLiteral("items[%1]").arg(i), error, blank);
        if (!item)
            return std::nullopt;
        items.append(std::move(*item));
    }
    return items;
}

// The version must be an integer, but its value is not used; both arrays are required. Unlike
// entries, a group needs all three keys, and a bad group rejects the whole document.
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

// Written straight from the records, keys in ascending order.
void write(JsonWriter::Document &out, const QList<ItemGroup> &groups,
           const QList<LaunchItem> &items)
{
    out.beginObject();
    out.key(QLatin1StringView("groups"));
    out.beginArray();
    for (const ItemGroup &group : groups) {
        out.beginObject();
        out.key(QLatin1StringView("id"));
        out.uuid(group.id);
        out.key(QLatin1StringView("name"));
        out.string(group.name);
        out.key(QLatin1StringView("symbol"));
        out.string(group.symbol);
        out.endObject();
    }
    out.endArray();
    out.key(QLatin1StringView("items"));
    out.beginArray();
    for (const LaunchItem &item : items) {
        out.beginObject();
        out.key(QLatin1StringView("appPath"));
        out.string(item.appPath);
        out.key(QLatin1StringView("autoStart"));
        out.boolean(item.autoStart);
        out.key(QLatin1StringView("command"));
        out.string(item.command);
        out.key(QLatin1StringView("filePath"));
        out.string(item.filePath);
        if (item.groupID) {
            out.key(QLatin1StringView("groupID"));
            out.uuid(*item.groupID);
        }
        out.key(QLatin1StringView("iconAppPath"));
        out.string(item.iconAppPath);
        out.key(QLatin1StringView("id"));
        out.uuid(item.id);
        out.key(QLatin1StringView("kind"));
        out.string(LaunchKinds::text(item.kind));
        out.key(QLatin1StringView("name"));
        out.string(item.name);
        if (item.shortcut) {
            out.key(QLatin1StringView("shortcut"));
            out.beginObject();
            out.key(QLatin1StringView("carbonKeyCode"));
            out.integer(item.shortcut->carbonKeyCode);
            out.key(QLatin1StringView("carbonModifiers"));
            out.integer(item.shortcut->carbonModifiers);
            out.endObject();
        }
        out.key(QLatin1StringView("terminalAppPath"));
        out.string(item.terminalAppPath);
        out.key(QLatin1StringView("workingDirectory"));
        out.string(item.workingDirectory);
        out.endObject();
    }
    out.endArray();
    out.key(QLatin1StringView("version"));
    out.integer(2);
    out.endObject();
}

} // namespace

QByteArray encode(const QList<ItemGroup> &groups, const QList<LaunchItem> &items)
{
    // The room for a usual entry is reserved at once.
    qsizetype expected = 64 + groups.size() * 160 + items.size() * 420;
    for (const LaunchItem &item : items)
        expected += item.name.size() + item.appPath.size() + item.filePath.size()
                    + item.workingDirectory.size() + item.command.size()
                    + item.terminalAppPath.size() + item.iconAppPath.size();
    JsonWriter::Document out(JsonWriter::Style::Pretty, expected);
    write(out, groups, items);
    return out.take();
}

// Streams the same text into `sink`; the result of finish() tells whether the sink took every
// piece.
bool encode(const QList<ItemGroup> &groups, const QList<LaunchItem> &items,
            const JsonWriter::Sink &sink, qsizetype pieceSize)
{
    JsonWriter::Document out(JsonWriter::Style::Pretty, sink, pieceSize);
    write(out, groups, items);
    return out.finish();
}

std::optional<Contents> decode(const QByteArray &text, QString *error)
{
    // Nothing from the direct reader covers both a faulty text and one it leaves to the tree
    // reader, so decodeTree decides every such text and alone supplies the reason.
    if (auto contents = StoreFileDecoder::decode(text))
        return contents;
    return decodeTree(text, error);
}

std::optional<Contents> decodeTree(const QByteArray &text, QString *error)
{
    // With no `error` given, the reason goes into a local string, so the code below can write it
    // without checking.
    QString ignored;
    QString &reason = error ? *error : ignored;
    const auto root = JsonReader::parse(text, &reason);
    if (!root)
        return std::nullopt;
    // The layout 2 reason is kept apart: for a root array, the layout 1 result or its reason wins;
    // for any other root, such as an object without "items", the layout 2 reason is the one
    // reported.
    QString layout2Error;
    if (auto contents = decodeLayout2(*root, &layout2Error))
        return contents;
    // An array root always fails layout 2, since it is not an object, so it reaches this branch.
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
