#include "common/jsonreader.h"

#include "common/jsonsyntax.h"
#include "common/jsontree.h"

#include <QCborValue>
#include <QJsonDocument>
#include <cmath>

namespace JsonReader {

std::optional<QJsonValue> parse(const QByteArray &text, QString *error)
{
    // QJsonDocument accepts more than JSON (raw control characters in strings, unknown escapes,
    // numbers such as ".5" or "1.", lone surrogates) and replaces broken UTF-8 silently: the text
    // must pass the strict grammar first.
    JsonSyntax::Findings findings;
    if (!JsonSyntax::check(text, error, &findings))
        return std::nullopt;
    QJsonValue value;
    QJsonParseError parseError;
    // QJsonDocument is the quick way for the usual text. Valid JSON that it reads otherwise (a
    // string that begins with U+FEFF) or refuses (a number beyond a double, deep nesting) is
    // built by our own reader.
    const QJsonDocument document = findings.stringStartsWithMark
                                       ? QJsonDocument()
                                       : QJsonDocument::fromJson(text, &parseError);
    if (document.isObject())
        value = document.object();
    else if (document.isArray())
        value = document.array();
    else
        value = JsonTree::build(text);
    if (value.isObject() || value.isArray())
        return value;
    if (error)
        *error = QStringLiteral("no object or array at the top level");
    return std::nullopt;
}

std::optional<qint64> toInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const QCborValue cbor = QCborValue::fromJsonValue(value);
    if (cbor.isInteger())
        return cbor.toInteger();
    const double d = value.toDouble();
    // 2^63 itself does not fit; everything below it that is integral does.
    if (std::isfinite(d) && d == std::trunc(d) && d >= -9223372036854775808.0
        && d < 9223372036854775808.0)
        return static_cast<qint64>(d);
    return std::nullopt;
}

ObjectReader::ObjectReader(const QJsonValue &value, QString where)
    : m_where(std::move(where))
{
    if (value.isObject())
        m_object = value.toObject();
    else
        m_error = m_where + QStringLiteral(": expected an object");
}

void ObjectReader::fail(const QString &message)
{
    if (m_error.isEmpty())
        m_error = m_where + QStringLiteral(": ") + message;
}

void ObjectReader::typeError(const QString &key, const char *expected)
{
    fail(QStringLiteral("\"%1\" is not %2").arg(key, QLatin1String(expected)));
}

std::optional<QJsonValue> ObjectReader::present(const QString &key)
{
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

QJsonValue ObjectReader::required(const QString &key)
{
    const auto value = present(key);
    if (!value) {
        fail(QStringLiteral("\"%1\" is missing").arg(key));
        return {};
    }
    return *value;
}

QString ObjectReader::string(const QString &key)
{
    const QJsonValue value = required(key);
    if (!value.isUndefined() && !value.isString())
        typeError(key, "a string");
    return value.toString();
}

bool ObjectReader::boolean(const QString &key)
{
    const QJsonValue value = required(key);
    if (!value.isUndefined() && !value.isBool())
        typeError(key, "a boolean");
    return value.toBool();
}

qint64 ObjectReader::integer(const QString &key)
{
    const QJsonValue value = required(key);
    if (value.isUndefined())
        return 0;
    const auto number = toInteger(value);
    if (!number)
        typeError(key, "an integer");
    return number.value_or(0);
}

QJsonArray ObjectReader::array(const QString &key)
{
    const QJsonValue value = required(key);
    if (!value.isUndefined() && !value.isArray())
        typeError(key, "an array");
    return value.toArray();
}

QJsonValue ObjectReader::objectValue(const QString &key)
{
    const QJsonValue value = required(key);
    if (!value.isUndefined() && !value.isObject())
        typeError(key, "an object");
    return value;
}

std::optional<QString> ObjectReader::optionalString(const QString &key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isString()) {
        typeError(key, "a string");
        return std::nullopt;
    }
    return value->toString();
}

std::optional<bool> ObjectReader::optionalBoolean(const QString &key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isBool()) {
        typeError(key, "a boolean");
        return std::nullopt;
    }
    return value->toBool();
}

std::optional<qint64> ObjectReader::optionalInteger(const QString &key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    const auto number = toInteger(*value);
    if (!number)
        typeError(key, "an integer");
    return number;
}

std::optional<double> ObjectReader::optionalDouble(const QString &key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isDouble() || !std::isfinite(value->toDouble())) {
        typeError(key, "a number");
        return std::nullopt;
    }
    return value->toDouble();
}

std::optional<QJsonValue> ObjectReader::optionalObject(const QString &key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isObject()) {
        typeError(key, "an object");
        return std::nullopt;
    }
    return value;
}

} // namespace JsonReader
