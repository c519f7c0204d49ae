#pragma once

#include <QStringView>
#include <QtGlobal>
#include <optional>

// Whole numbers written as plain decimal text.
namespace DecimalText {

// An optional single "+" or "-" followed by one or more ASCII digits and nothing else (no
// blanks), in the range of int (32 bits); nothing otherwise. Leading zeros are allowed.
std::optional<int> toInt(QStringView text);

// The same in the range of a 64-bit integer.
std::optional<qint64> toInt64(QStringView text);

} // namespace DecimalText
