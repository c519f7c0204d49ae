#pragma once

#include <QString>
#include <QUuid>
#include <optional>

// UUIDs in the one text form Zandrit writes (8-4-4-4-12 hexadecimal digits, upper case, no
// braces) and reads (the same form, digits in either case).
namespace UuidText {

QString format(const QUuid &id);

// Nothing unless `text` is exactly the canonical form (no braces, no blanks).
std::optional<QUuid> parse(const QString &text);

} // namespace UuidText
