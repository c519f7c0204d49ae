#include "common/pngfile.h"

#include <array>

namespace PngFile {
namespace {

constexpr char signature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype signatureSize = 8;

// The CRC-32 that PNG chunks carry (ISO 3309, as zlib computes it).
quint32 crc32(const char *data, qsizetype size)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> values{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            values[n] = c;
        }
        return values;
    }();
    quint32 crc = 0xffffffffu;
    for (qsizetype i = 0; i < size; ++i)
        crc = table[(crc ^ quint8(data[i])) & 0xff] ^ (crc >> 8);
    return crc ^ 0xffffffffu;
}

quint32 bigEndian(const char *bytes)
{
    return quint32(quint8(bytes[0])) << 24 | quint32(quint8(bytes[1])) << 16
           | quint32(quint8(bytes[2])) << 8 | quint32(quint8(bytes[3]));
}

} // namespace

bool isIntact(const QByteArray &data)
{
    if (!data.startsWith(QByteArrayView(signature, signatureSize)))
        return false;
    qsizetype at = signatureSize;
    bool first = true;
    bool hasImageData = false;
    while (data.size() - at >= 12) {
        const quint32 length = bigEndian(data.constData() + at);
        if (length > 0x7fffffffu || qint64(length) > data.size() - at - 12)
            return false;
        const QByteArrayView type(data.constData() + at + 4, 4);
        const char *typeAndData = data.constData() + at + 4;
        if (crc32(typeAndData, 4 + qsizetype(length)) != bigEndian(typeAndData + 4 + length))
            return false;
        if (first && (type != "IHDR" || length != 13))
            return false;
        first = false;
        hasImageData = hasImageData || type == "IDAT";
        at += 12 + qsizetype(length);
        if (type == "IEND")
            return hasImageData && at == data.size();
    }
    return false;
}

} // namespace PngFile
