#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// Strict reading of JSON documents: the whole text must be valid UTF-8 JSON, and every value
// must have the JSON type its reader expects. Readers record the first error and then return
// defaults, so a decoder can read all fields and check `ok()` once at the end.
namespace JsonReader {

// Parses a document whose top level is an object or an array. Returns nothing (and the reason
// in `error`) for anything that is not JSON as RFC 8259 defines it: malformed text, invalid
// UTF-8, raw control characters in strings, unknown escapes, lone surrogate escapes, numbers
// such as ".5", "1.", "1.e5" or "01", trailing garbage. Every valid text is read: a string keeps
// a U+FEFF at its start, and a number beyond the range of a double is held as an infinity of its
// sign, which no reader below takes for a number (a value of the wrong type under its key).
std::optional<QJsonValue> parse(const QByteArray &text, QString *error = nullptr);

// Integer value of a JSON number that is integral and fits into 64 bits; nothing otherwise
// (also for a number beyond the range of a double).
std::optional<qint64> toInteger(const QJsonValue &value);

class ObjectReader
{
public:
    // `where` names the object in error texts, for example "items[3]".
    ObjectReader(const QJsonValue &value, QString where);

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    const QJsonObject &object() const { return m_object; }

    // Required values: a missing key or null is an error, as is a value of another type.
    QString string(const QString &key);
    bool boolean(const QString &key);
    qint64 integer(const QString &key);
    QJsonArray array(const QString &key);
    QJsonValue objectValue(const QString &key);

    // Optional values: a missing key or null gives nothing; a value of another type is an error.
    std::optional<QString> optionalString(const QString &key);
    std::optional<bool> optionalBoolean(const QString &key);
    std::optional<qint64> optionalInteger(const QString &key);
    std::optional<double> optionalDouble(const QString &key);
    std::optional<QJsonValue> optionalObject(const QString &key);

    // Records an error found by the caller (for example a value out of its allowed set).
    void fail(const QString &message);

private:
    std::optional<QJsonValue> present(const QString &key);
    QJsonValue required(const QString &key);
    void typeError(const QString &key, const char *expected);

    QJsonObject m_object;
    QString m_where;
    QString m_error;
};

} // namespace JsonReader
