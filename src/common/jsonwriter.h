#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <optional>

// A JSON writer with the exact output the store file and the widget feed need, which
// QJsonDocument cannot give: keys of every object in ascending order, "/" written as "\/",
// 64-bit integers exact, floating-point numbers in their shortest round-trip form.
namespace JsonWriter {

enum class Style { Compact, Pretty };

// Returns the encoded text, or nothing when the value holds a number that JSON cannot
// represent (NaN or an infinity).
std::optional<QByteArray> write(const QJsonValue &value, Style style);

} // namespace JsonWriter
