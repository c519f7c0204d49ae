#include "common/uuidtext.h"

namespace UuidText {

void write(const QUuid &id, char *out)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const auto put = [&out](quint64 value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            out[i] = digits[value & 0xf];
            value >>= 4;
        }
        out += count;
    };
    put(id.data1, 8);
    *out++ = '-';
    put(id.data2, 4);
    *out++ = '-';
    put(id.data3, 4);
    *out++ = '-';
    put(quint64(id.data4[0]) << 8 | id.data4[1], 4);
    *out++ = '-';
    quint64 node = 0;
    for (int i = 2; i < 8; ++i)
        node = node << 8 | id.data4[i];
    put(node, 12);
}

QString format(const QUuid &id)
{
    char text[36];
    write(id, text);
    return QString::fromLatin1(text, 36);
}

namespace {

// Whether `text` has the 36 characters of the canonical form.
template <typename Text>
bool isCanonical(const Text &text)
{
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex =
            (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (dash ? c != u'-' : !hex)
            return false;
    }
    return true;
}

} // namespace

std::optional<QUuid> parse(const QString &text)
{
    if (!isCanonical(text))
        return std::nullopt;
    return QUuid::fromString(text);
}

std::optional<QUuid> parse(QLatin1StringView text)
{
    if (!isCanonical(text))
        return std::nullopt;
    return QUuid::fromString(text);
}

} // namespace UuidText
