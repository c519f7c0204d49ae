#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace Utf8Text {

// `bytes`, a whole file or a program's whole output, as text; nothing when they are not valid
// UTF-8 (nothing is replaced silently). A byte-order mark at the very start is the text's own mark
// and is dropped; a U+FEFF anywhere after it is a character of the text.
std::optional<QString> decode(const QByteArray &bytes);

} // namespace Utf8Text
