#pragma once

#include <QByteArray>
#include <QJsonValue>

// Builds the value of a JSON text that JsonSyntax::check() has accepted, for the texts that
// QJsonDocument reads differently from the text: a string that begins with U+FEFF (QJsonDocument
// drops that character), a number beyond the range of a double (QJsonDocument refuses the whole
// document), nesting deeper than QJsonDocument goes. Numbers are held as QJsonDocument holds
// them: an integer without fraction or exponent that fits into 64 bits as an integer, any other
// as the nearest double; one too large for a double is an infinity of its sign, one too small a
// zero. A name that occurs twice in an object keeps its last value. No recursion: any depth.
namespace JsonTree {

// The value of `text`, which must be valid JSON (JsonSyntax::check()); a leading byte-order mark
// of the whole text is skipped.
QJsonValue build(const QByteArray &text);

} // namespace JsonTree
