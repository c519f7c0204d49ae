#include "common/jsonwriter.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace JsonWriter {
namespace {

void writeString(QByteArray &out, const QString &text)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", u);
                out += buf;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

bool writeNumber(QByteArray &out, const QJsonValue &value)
{
    // QJsonValue keeps integers and doubles apart internally; CBOR conversion tells which.
    const QCborValue cbor = QCborValue::fromJsonValue(value);
    if (cbor.isInteger()) {
        out += QByteArray::number(cbor.toInteger());
        return true;
    }
    const double d = value.toDouble();
    if (!std::isfinite(d))
        return false;
    if (d == std::trunc(d) && std::fabs(d) < 1e15) {
        // Integral doubles are written without an exponent or fraction, as JSON encoders do.
        out += QByteArray::number(static_cast<qint64>(d));
        return true;
    }
    out += QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
    return true;
}

void newline(QByteArray &out, Style style, int depth)
{
    if (style == Style::Pretty) {
        out += '\n';
        out += QByteArray(depth * 2, ' ');
    }
}

bool writeValue(QByteArray &out, const QJsonValue &value, Style style, int depth)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: out += "null"; return true;
    case QJsonValue::Bool: out += value.toBool() ? "true" : "false"; return true;
    case QJsonValue::Double: return writeNumber(out, value);
    case QJsonValue::String: writeString(out, value.toString()); return true;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        if (array.isEmpty()) {
            out += "[]";
            return true;
        }
        out += '[';
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i > 0)
                out += ',';
            newline(out, style, depth + 1);
            if (!writeValue(out, array.at(i), style, depth + 1))
                return false;
        }
        newline(out, style, depth);
        out += ']';
        return true;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        if (object.isEmpty()) {
            out += "{}";
            return true;
        }
        QStringList keys = object.keys();
        std::sort(keys.begin(), keys.end());
        out += '{';
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (i > 0)
                out += ',';
            newline(out, style, depth + 1);
            writeString(out, keys.at(i));
            out += style == Style::Pretty ? " : " : ":";
            if (!writeValue(out, object.value(keys.at(i)), style, depth + 1))
                return false;
        }
        newline(out, style, depth);
        out += '}';
        return true;
    }
    }
    return false;
}

} // namespace

std::optional<QByteArray> write(const QJsonValue &value, Style style)
{
    QByteArray out;
    if (!writeValue(out, value, style, 0))
        return std::nullopt;
    return out;
}

} // namespace JsonWriter
