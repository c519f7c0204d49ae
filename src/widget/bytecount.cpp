#include "widget/bytecount.h"

#include <QLocale>
#include <cmath>

namespace ByteCount {
namespace {

struct Unit
{
    const char *name;
    double size;
    int decimals;
};

constexpr Unit units[] = {
    {"Byte", 1.0, 0}, {"kB", 1e3, 0},  {"MB", 1e6, 1},  {"GB", 1e9, 2},
    {"TB", 1e12, 2},  {"PB", 1e15, 2}, {"EB", 1e18, 2},
};
constexpr int unitCount = int(std::size(units));

double rounded(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

} // namespace

QString fileStyle(qint64 bytes)
{
    // As unsigned, so that the smallest qint64 has a magnitude too.
    const quint64 magnitude = bytes < 0 ? 0 - quint64(bytes) : quint64(bytes);
    const double count = double(magnitude);
    int index = 0;
    while (index + 1 < unitCount && count >= units[index + 1].size)
        ++index;
    double value = rounded(count / units[index].size, units[index].decimals);
    if (value >= 1000.0 && index + 1 < unitCount) {
        ++index;
        value = rounded(count / units[index].size, units[index].decimals);
    }

    QString number =
        QLocale(QLocale::German, QLocale::Germany).toString(value, 'f', units[index].decimals);
    if (number.contains(u',')) {
        while (number.endsWith(u'0'))
            number.chop(1);
        if (number.endsWith(u','))
            number.chop(1);
    }
    return (bytes < 0 ? QStringLiteral("-") : QString()) + number + QLatin1Char(' ')
           + QLatin1String(units[index].name);
}

} // namespace ByteCount
