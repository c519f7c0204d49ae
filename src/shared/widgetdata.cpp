#include "shared/widgetdata.h"

#include "common/jsonreader.h"
#include "common/jsonwriter.h"
#include "shared/widgetfeeddecoder.h"

#include <QHash>
#include <QJsonArray>
#include <QStringList>

using JsonReader::ObjectReader;

namespace {

// The reader's verdict as the result of a `fromJson`.
template <typename Record>
std::optional<Record> finish(const ObjectReader &reader, Record record, QString *error)
{
    if (reader.ok())
        return record;
    if (error)
        *error = reader.error();
    return std::nullopt;
}

// Decodes every element of the array under `key`; the first failing element fails the reader,
// whose error then names the element ("document: items[3]: \"name\" is missing").
template <typename Record>
QList<Record> readList(ObjectReader &reader, const QString &key)
{
    const QJsonArray array = reader.array(key);
    QList<Record> records;
    records.reserve(array.size());
    for (qsizetype i = 0; i < array.size() && reader.ok(); ++i) {
        QString error;
        const auto record =
            Record::fromJson(array.at(i), &error, QStringLiteral("%1[%2]").arg(key).arg(i));
        if (!record) {
            reader.fail(error);
            break;
        }
        records.append(*record);
    }
    return records;
}

// Decodes the object under an optional `key`, if there is one.
template <typename Record>
std::optional<Record> readOptional(ObjectReader &reader, const QString &key)
{
    const auto value = reader.optionalObject(key);
    if (!value)
        return std::nullopt;
    QString error;
    auto record = Record::fromJson(*value, &error, key);
    if (!record)
        reader.fail(error);
    return record;
}

template <typename Record>
QJsonArray toArray(const QList<Record> &records)
{
    QJsonArray array;
    for (const Record &record : records)
        array.append(record.toJson());
    return array;
}

} // namespace

// ---- WidgetItem

QString gitSummaryText(qint64 changes, qint64 ahead, qint64 behind)
{
    QStringList parts;
    const auto add = [&parts](char16_t prefix, qint64 count) {
        if (count > 0)
            parts.append(QChar(prefix) + QString::number(count));
    };
    add(u'\u25CF', changes);
    add(u'\u2191', ahead);
    add(u'\u2193', behind);
    return parts.join(QLatin1Char(' '));
}

QString WidgetItem::gitSummary() const
{
    return gitSummaryText(gitChanges, gitAhead, gitBehind);
}

QJsonObject WidgetItem::toJson() const
{
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("isApp"), isApp},
        {QStringLiteral("subtitle"), subtitle},
        {QStringLiteral("groupID"), groupID},
        {QStringLiteral("isRunning"), isRunning},
        {QStringLiteral("branch"), branch},
        {QStringLiteral("gitChanges"), gitChanges},
        {QStringLiteral("gitAhead"), gitAhead},
        {QStringLiteral("gitBehind"), gitBehind},
    };
}

std::optional<WidgetItem> WidgetItem::fromJson(const QJsonValue &value, QString *error,
                                               const QString &where)
{
    ObjectReader reader(value, where);
    WidgetItem item;
    item.id = reader.string(QStringLiteral("id"));
    item.name = reader.string(QStringLiteral("name"));
    item.isApp = reader.optionalBoolean(QStringLiteral("isApp")).value_or(false);
    item.subtitle = reader.optionalString(QStringLiteral("subtitle")).value_or(QString());
    item.groupID = reader.optionalString(QStringLiteral("groupID")).value_or(QString());
    item.isRunning = reader.optionalBoolean(QStringLiteral("isRunning")).value_or(false);
    item.branch = reader.optionalString(QStringLiteral("branch")).value_or(QString());
    item.gitChanges = reader.optionalInteger(QStringLiteral("gitChanges")).value_or(0);
    item.gitAhead = reader.optionalInteger(QStringLiteral("gitAhead")).value_or(0);
    item.gitBehind = reader.optionalInteger(QStringLiteral("gitBehind")).value_or(0);
    return finish(reader, item, error);
}

size_t qHash(const WidgetItem &item, size_t seed)
{
    return qHashMulti(seed, item.id, item.name, item.isApp, item.subtitle, item.groupID,
                      item.isRunning, item.branch, item.gitChanges, item.gitAhead, item.gitBehind);
}

// ---- WidgetGroup

QJsonObject WidgetGroup::toJson() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("symbol"), symbol}};
}

std::optional<WidgetGroup> WidgetGroup::fromJson(const QJsonValue &value, QString *error,
                                                 const QString &where)
{
    ObjectReader reader(value, where);
    WidgetGroup group;
    group.id = reader.string(QStringLiteral("id"));
    group.name = reader.string(QStringLiteral("name"));
    group.symbol = reader.string(QStringLiteral("symbol"));
    return finish(reader, group, error);
}

size_t qHash(const WidgetGroup &group, size_t seed)
{
    return qHashMulti(seed, group.id, group.name, group.symbol);
}

// ---- WidgetStatus

QJsonObject WidgetStatus::Port::toJson() const
{
    return {{QStringLiteral("port"), port}, {QStringLiteral("open"), open}};
}

std::optional<WidgetStatus::Port> WidgetStatus::Port::fromJson(const QJsonValue &value,
                                                               QString *error, const QString &where)
{
    ObjectReader reader(value, where);
    Port port;
    port.port = reader.integer(QStringLiteral("port"));
    port.open = reader.boolean(QStringLiteral("open"));
    return finish(reader, port, error);
}

QJsonObject WidgetStatus::Host::toJson() const
{
    QJsonObject object{{QStringLiteral("name"), name}, {QStringLiteral("ok"), ok}};
    if (url)
        object.insert(QStringLiteral("url"), *url);
    return object;
}

std::optional<WidgetStatus::Host> WidgetStatus::Host::fromJson(const QJsonValue &value,
                                                               QString *error, const QString &where)
{
    ObjectReader reader(value, where);
    Host host;
    host.name = reader.string(QStringLiteral("name"));
    host.ok = reader.boolean(QStringLiteral("ok"));
    host.url = reader.optionalString(QStringLiteral("url"));
    return finish(reader, host, error);
}

QJsonObject WidgetStatus::Backup::toJson() const
{
    QJsonObject object;
    if (last)
        object.insert(QStringLiteral("last"), *last);
    if (running)
        object.insert(QStringLiteral("running"), *running);
    if (percent)
        object.insert(QStringLiteral("percent"), *percent);
    return object;
}

std::optional<WidgetStatus::Backup>
WidgetStatus::Backup::fromJson(const QJsonValue &value, QString *error, const QString &where)
{
    ObjectReader reader(value, where);
    Backup backup;
    backup.last = reader.optionalDouble(QStringLiteral("last"));
    backup.running = reader.optionalBoolean(QStringLiteral("running"));
    backup.percent = reader.optionalInteger(QStringLiteral("percent"));
    return finish(reader, backup, error);
}

bool WidgetStatus::isEmpty() const
{
    return ports.isEmpty() && !tailscale && hosts.isEmpty() && !backup;
}

QJsonObject WidgetStatus::toJson() const
{
    QJsonObject object{{QStringLiteral("ports"), toArray(ports)},
                       {QStringLiteral("hosts"), toArray(hosts)}};
    if (tailscale)
        object.insert(QStringLiteral("tailscale"), *tailscale);
    if (backup)
        object.insert(QStringLiteral("backup"), backup->toJson());
    return object;
}

std::optional<WidgetStatus> WidgetStatus::fromJson(const QJsonValue &value, QString *error,
                                                   const QString &where)
{
    ObjectReader reader(value, where);
    WidgetStatus status;
    status.ports = readList<Port>(reader, QStringLiteral("ports"));
    status.tailscale = reader.optionalBoolean(QStringLiteral("tailscale"));
    status.hosts = readList<Host>(reader, QStringLiteral("hosts"));
    status.backup = readOptional<Backup>(reader, QStringLiteral("backup"));
    return finish(reader, status, error);
}

// ---- WidgetData

QJsonObject WidgetData::toJson() const
{
    QJsonObject object{{QStringLiteral("groups"), toArray(groups)},
                       {QStringLiteral("items"), toArray(items)}};
    if (status)
        object.insert(QStringLiteral("status"), status->toJson());
    if (showDisk)
        object.insert(QStringLiteral("showDisk"), *showDisk);
    if (showNetwork)
        object.insert(QStringLiteral("showNetwork"), *showNetwork);
    return object;
}

std::optional<WidgetData> WidgetData::fromJson(const QJsonValue &value, QString *error,
                                               const QString &where)
{
    ObjectReader reader(value, where);
    WidgetData data;
    data.groups = readList<WidgetGroup>(reader, QStringLiteral("groups"));
    data.items = readList<WidgetItem>(reader, QStringLiteral("items"));
    data.status = readOptional<WidgetStatus>(reader, QStringLiteral("status"));
    data.showDisk = reader.optionalBoolean(QStringLiteral("showDisk"));
    data.showNetwork = reader.optionalBoolean(QStringLiteral("showNetwork"));
    return finish(reader, data, error);
}

namespace {

using JsonWriter::Document;

constexpr QLatin1StringView operator""_key(const char *text, size_t size)
{
    return QLatin1StringView(text, qsizetype(size));
}

void writeGroup(Document &out, const WidgetGroup &group)
{
    out.beginObject();
    out.key("id"_key);
    out.string(group.id);
    out.key("name"_key);
    out.string(group.name);
    out.key("symbol"_key);
    out.string(group.symbol);
    out.endObject();
}

void writeItem(Document &out, const WidgetItem &item)
{
    out.beginObject();
    out.key("branch"_key);
    out.string(item.branch);
    out.key("gitAhead"_key);
    out.integer(item.gitAhead);
    out.key("gitBehind"_key);
    out.integer(item.gitBehind);
    out.key("gitChanges"_key);
    out.integer(item.gitChanges);
    out.key("groupID"_key);
    out.string(item.groupID);
    out.key("id"_key);
    out.string(item.id);
    out.key("isApp"_key);
    out.boolean(item.isApp);
    out.key("isRunning"_key);
    out.boolean(item.isRunning);
    out.key("name"_key);
    out.string(item.name);
    out.key("subtitle"_key);
    out.string(item.subtitle);
    out.endObject();
}

// False when the backup time cannot be written (not finite).
bool writeStatus(Document &out, const WidgetStatus &status)
{
    out.beginObject();
    if (const auto &backup = status.backup) {
        out.key("backup"_key);
        out.beginObject();
        if (backup->last) {
            out.key("last"_key);
            if (!out.number(*backup->last))
                return false;
        }
        if (backup->percent) {
            out.key("percent"_key);
            out.integer(*backup->percent);
        }
        if (backup->running) {
            out.key("running"_key);
            out.boolean(*backup->running);
        }
        out.endObject();
    }
    out.key("hosts"_key);
    out.beginArray();
    for (const WidgetStatus::Host &host : status.hosts) {
        out.beginObject();
        out.key("name"_key);
        out.string(host.name);
        out.key("ok"_key);
        out.boolean(host.ok);
        if (host.url) {
            out.key("url"_key);
            out.string(*host.url);
        }
        out.endObject();
    }
    out.endArray();
    out.key("ports"_key);
    out.beginArray();
    for (const WidgetStatus::Port &port : status.ports) {
        out.beginObject();
        out.key("open"_key);
        out.boolean(port.open);
        out.key("port"_key);
        out.integer(port.port);
        out.endObject();
    }
    out.endArray();
    if (status.tailscale) {
        out.key("tailscale"_key);
        out.boolean(*status.tailscale);
    }
    out.endObject();
    return true;
}

} // namespace

std::optional<QByteArray> WidgetData::encode() const
{
    // Written straight from the records, keys in ascending order; the room for a usual item is
    // reserved at once.
    qsizetype expected = 128 + 64 * groups.size() + 200 * items.size();
    for (const WidgetItem &item : items)
        expected += item.id.size() + item.name.size() + item.subtitle.size()
                    + item.groupID.size() + item.branch.size();
    Document out(JsonWriter::Style::Compact, expected);
    out.beginObject();
    out.key("groups"_key);
    out.beginArray();
    for (const WidgetGroup &group : groups)
        writeGroup(out, group);
    out.endArray();
    out.key("items"_key);
    out.beginArray();
    for (const WidgetItem &item : items)
        writeItem(out, item);
    out.endArray();
    if (showDisk) {
        out.key("showDisk"_key);
        out.boolean(*showDisk);
    }
    if (showNetwork) {
        out.key("showNetwork"_key);
        out.boolean(*showNetwork);
    }
    if (status) {
        out.key("status"_key);
        if (!writeStatus(out, *status))
            return std::nullopt;
    }
    out.endObject();
    return out.take();
}

std::optional<WidgetData> WidgetData::decode(const QByteArray &text, QString *error)
{
    // The records straight from the text; the tree of JSON values only for the reason of a
    // failure and for the rare texts whose reading the tree reader decides.
    WidgetFeedDecoder::Result result = WidgetFeedDecoder::decode(text);
    if (result.verdict == WidgetFeedDecoder::Verdict::Decoded)
        return std::move(result.data);
    if (result.verdict == WidgetFeedDecoder::Verdict::Failed && !error)
        return std::nullopt;
    const auto document = JsonReader::parse(text, error);
    if (!document)
        return std::nullopt;
    return fromJson(*document, error);
}
