#include "common/jsonwriter.h"

#include "common/uuidtext.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace JsonWriter {

namespace {

bool writeValue(Document &out, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: out.null(); return true;
    case QJsonValue::Bool: out.boolean(value.toBool()); return true;
    case QJsonValue::Double: {
        // QJsonValue keeps integers and doubles apart internally; CBOR conversion tells which.
        const QCborValue cbor = QCborValue::fromJsonValue(value);
        if (cbor.isInteger()) {
            out.integer(cbor.toInteger());
            return true;
        }
        return out.number(value.toDouble());
    }
    case QJsonValue::String: out.string(value.toString()); return true;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        out.beginArray();
        for (const QJsonValue &element : array) {
            if (!writeValue(out, element))
                return false;
        }
        out.endArray();
        return true;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        QStringList keys = object.keys();
        std::sort(keys.begin(), keys.end());
        out.beginObject();
        for (const QString &key : std::as_const(keys)) {
            out.key(key);
            if (!writeValue(out, object.value(key)))
                return false;
        }
        out.endObject();
        return true;
    }
    }
    return false;
}

} // namespace

std::optional<QByteArray> write(const QJsonValue &value, Style style)
{
    Document out(style);
    if (!writeValue(out, value))
        return std::nullopt;
    return out.take();
}

Document::Document(Style style, qsizetype expectedSize)
    : m_style(style)
{
    m_out.resize(std::max<qsizetype>(expectedSize, 256));
    m_data = m_out.data();
}

Document::Document(Style style, Sink sink, qsizetype pieceSize)
    : m_sink(std::move(sink))
    , m_style(style)
{
    m_out.resize(std::max<qsizetype>(pieceSize, 1));
    m_data = m_out.data();
}

void Document::makeRoom(qsizetype bytes)
{
    qsizetype size;
    if (m_sink) {
        flush();
        if (m_out.size() >= bytes)
            return;
        size = bytes;
    } else {
        size = std::max(m_used + bytes, 2 * m_out.size());
        // Only the bytes written are carried over.
        m_out.resize(m_used);
    }
    // The new room is not touched until it is written.
    m_out.resize(size);
    m_data = m_out.data();
}

void Document::flush()
{
    if (m_used > 0 && !m_sinkFailed)
        m_sinkFailed = !m_sink(m_data, m_used);
    m_used = 0;
}

void Document::append(const char *text, qsizetype size)
{
    char *at = room(size);
    commit(std::copy_n(text, size, at));
}

void Document::beforeValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_empty.isEmpty())
        return;
    const qsizetype depth = m_empty.size();
    char *at = room(2 + 2 * depth);
    if (!m_empty.last())
        *at++ = ',';
    m_empty.last() = false;
    if (m_style == Style::Pretty) {
        *at++ = '\n';
        at = std::fill_n(at, 2 * depth, ' ');
    }
    commit(at);
}

void Document::close(char bracket)
{
    const bool empty = m_empty.last();
    m_empty.removeLast();
    const qsizetype depth = m_empty.size();
    char *at = room(2 + 2 * depth);
    if (!empty && m_style == Style::Pretty) {
        *at++ = '\n';
        at = std::fill_n(at, 2 * depth, ' ');
    }
    *at++ = bracket;
    commit(at);
}

void Document::beginObject()
{
    beforeValue();
    append("{", 1);
    m_empty.append(true);
}

void Document::endObject()
{
    close('}');
}

void Document::beginArray()
{
    beforeValue();
    append("[", 1);
    m_empty.append(true);
}

void Document::endArray()
{
    close(']');
}

void Document::key(QStringView name)
{
    beforeValue();
    string(name);
    if (m_style == Style::Pretty)
        append(" : ", 3);
    else
        append(":", 1);
    m_afterKey = true;
}

void Document::key(QLatin1StringView name)
{
    // Keys are plain ASCII names: nothing in them needs escaping.
    beforeValue();
    char *at = room(name.size() + 5);
    *at++ = '"';
    at = std::copy_n(name.data(), name.size(), at);
    *at++ = '"';
    if (m_style == Style::Pretty)
        at = std::copy_n(" : ", 3, at);
    else
        *at++ = ':';
    commit(at);
    m_afterKey = true;
}

void Document::string(QStringView text)
{
    beforeValue();
    // At most six bytes per UTF-16 unit ("\u001f"), and the two quotes.
    char *at = room(6 * text.size() + 2);
    *at++ = '"';
    const char16_t *next = text.utf16();
    const char16_t *const end = next + text.size();
    while (next < end) {
        const char16_t c = *next++;
        if (c < 0x80) {
            if (c >= 0x20 && c != u'"' && c != u'\\' && c != u'/') {
                *at++ = char(c);
                continue;
            }
            *at++ = '\\';
            switch (c) {
            case u'"': *at++ = '"'; break;
            case u'\\': *at++ = '\\'; break;
            case u'/': *at++ = '/'; break;
            case u'\b': *at++ = 'b'; break;
            case u'\f': *at++ = 'f'; break;
            case u'\n': *at++ = 'n'; break;
            case u'\r': *at++ = 'r'; break;
            case u'\t': *at++ = 't'; break;
            default: {
                static constexpr char hex[] = "0123456789abcdef";
                *at++ = 'u';
                *at++ = '0';
                *at++ = '0';
                *at++ = hex[c >> 4];
                *at++ = hex[c & 0xf];
            }
            }
        } else if (c < 0x800) {
            *at++ = char(0xc0 | (c >> 6));
            *at++ = char(0x80 | (c & 0x3f));
        } else if (QChar::isSurrogate(c)) {
            if (QChar::isHighSurrogate(c) && next < end && QChar::isLowSurrogate(*next)) {
                const char32_t u = QChar::surrogateToUcs4(c, *next++);
                *at++ = char(0xf0 | (u >> 18));
                *at++ = char(0x80 | ((u >> 12) & 0x3f));
                *at++ = char(0x80 | ((u >> 6) & 0x3f));
                *at++ = char(0x80 | (u & 0x3f));
            } else {
                // A surrogate without its partner has no UTF-8 form.
                *at++ = '?';
            }
        } else {
            *at++ = char(0xe0 | (c >> 12));
            *at++ = char(0x80 | ((c >> 6) & 0x3f));
            *at++ = char(0x80 | (c & 0x3f));
        }
    }
    *at++ = '"';
    commit(at);
}

void Document::uuid(const QUuid &id)
{
    beforeValue();
    char *at = room(38);
    *at++ = '"';
    UuidText::write(id, at);
    at += 36;
    *at++ = '"';
    commit(at);
}

void Document::null()
{
    beforeValue();
    append("null", 4);
}

void Document::boolean(bool value)
{
    beforeValue();
    if (value)
        append("true", 4);
    else
        append("false", 5);
}

void Document::integer(qint64 value)
{
    beforeValue();
    char *at = room(20);
    commit(std::to_chars(at, at + 20, value).ptr);
}

bool Document::number(double value)
{
    if (!std::isfinite(value))
        return false;
    // Integral doubles up to 2^53 are written without an exponent or fraction: QJsonValue
    // keeps them as integers, and so the first writer wrote them.
    if (value == std::trunc(value) && std::fabs(value) <= 9007199254740992.0) {
        integer(static_cast<qint64>(value));
        return true;
    }
    beforeValue();
    const QByteArray text = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    append(text.constData(), text.size());
    return true;
}

QByteArray Document::take()
{
    m_empty.clear();
    m_afterKey = false;
    m_out.resize(m_used);
    m_used = 0;
    QByteArray out = std::exchange(m_out, {});
    m_out.resize(256);
    m_data = m_out.data();
    return out;
}

bool Document::finish()
{
    flush();
    return !m_sinkFailed;
}

} // namespace JsonWriter
