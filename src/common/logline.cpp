#include "common/logline.h"

#include <algorithm>

namespace LogLine {

QString oneLine(const QString &text)
{
    const auto plain = [](char16_t c) {
        return c >= 0x20 && c != 0x7F && c != u'\\' && !(c >= 0x80 && c <= 0x9F) && c != 0x2028
               && c != 0x2029;
    };
    if (std::all_of(text.cbegin(), text.cend(), [&](QChar c) { return plain(c.unicode()); }))
        return text;
    QString result;
    result.reserve(text.size() + 16);
    for (const QChar character : text) {
        const char16_t c = character.unicode();
        if (plain(c)) {
            result += character;
            continue;
        }
        switch (c) {
        case u'\\': result += QLatin1String("\\\\"); break;
        case u'\n': result += QLatin1String("\\n"); break;
        case u'\r': result += QLatin1String("\\r"); break;
        case u'\t': result += QLatin1String("\\t"); break;
        case 0x2028: result += QLatin1String("\\u2028"); break;
        case 0x2029: result += QLatin1String("\\u2029"); break;
        default:
            result += QLatin1String("\\x")
                      + QString::number(uint(c), 16).rightJustified(2, QLatin1Char('0')).toUpper();
            break;
        }
    }
    return result;
}

} // namespace LogLine
