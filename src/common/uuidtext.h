#pragma once

#include <QString>
#include <QUuid>
#include <optional>

// UUIDs in the one text form Zandrit writes (8-4-4-4-12 hexadecimal digits, upper case, no
// braces) and reads (the same form, digits in either case).
namespace UuidText {

QString format(const QUuid &id);

// Writes the 36 characters of the text form to `out`.
void write(const QUuid &id, char *out);

// Nothing unless `text` is exactly the canonical form (no braces, no blanks).
std::optional<QUuid> parse(const QString &text);
// The same for Latin-1 text, such as the raw bytes of a JSON string without escapes.
std::optional<QUuid> parse(QLatin1StringView text);

} // namespace UuidText
