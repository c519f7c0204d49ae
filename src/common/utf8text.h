#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace Utf8Text {

// `bytes` as text; nothing when they are not valid UTF-8 (nothing is replaced silently).
std::optional<QString> decode(const QByteArray &bytes);

} // namespace Utf8Text
