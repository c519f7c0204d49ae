#pragma once

#include <QString>

// Byte counts as display text.
namespace ByteCount {

// The count in decimal units as file sizes are shown (1 kB = 1000 bytes) with German number
// format: "999 Byte", "12 kB", "4,2 MB", "12,3 GB", "1,25 TB". The largest unit that keeps the
// rounded number below 1000; no decimals for bytes and kB, one for MB, two from GB on, trailing
// zeros left out. A negative count keeps its sign.
QString fileStyle(qint64 bytes);

} // namespace ByteCount
