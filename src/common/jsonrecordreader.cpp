#include "common/jsonrecordreader.h"

#include "common/jsonsyntax.h"

#include <QStringDecoder>
#include <QtEndian>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool startsWithMark(const char *p, const char *end)
{
    return end - p >= 3 && uchar(p[0]) == 0xEF && uchar(p[1]) == 0xBB && uchar(p[2]) == 0xBF;
}

// UTF-8 text as it stands: QString::fromUtf8 would drop a U+FEFF at its start.
QString fromUtf8(const char *begin, qsizetype size)
{
    if (startsWithMark(begin, begin + size))
        return QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless
                                                        | QStringDecoder::Flag::ConvertInitialBom)
            .decode(QByteArrayView(begin, size));
    return QString::fromUtf8(begin, size);
}

void appendUtf8(std::string &out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// The four hexadecimal digits of a \u escape, already checked.
char32_t hex4(const char *&p)
{
    char32_t code = 0;
    for (int i = 0; i < 4; ++i, ++p) {
        const char c = *p;
        code = code * 16
               + char32_t(c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                 : c - 'A' + 10);
    }
    return code;
}

namespace Bytes {

constexpr quint64 ones = 0x0101010101010101;
constexpr quint64 highs = 0x8080808080808080;

// The high bit of each of the eight bytes of `word` that is below `limit` (at most 0x80). A borrow
// can mark a byte above one that is below: the lowest mark is always right.
constexpr quint64 below(quint64 word, quint64 limit)
{
    return (word - ones * limit) & ~word & highs;
}

// Marks the bytes of a string that need a closer look: a quote, a backslash, a control character,
// and the bytes of multi-byte sequences. The lowest mark is the first such byte.
constexpr quint64 special(quint64 word)
{
    return (word & highs) | below(word, 0x20) | below(word ^ (ones * '"'), 1)
           | below(word ^ (ones * '\\'), 1);
}

} // namespace Bytes

} // namespace

void JsonRecordReader::start()
{
    if (startsWithMark(m_p, m_end))
        m_p += 3;
    skipSpace();
}

void JsonRecordReader::finish()
{
    if (stopped())
        return;
    skipSpace();
    m_broken = m_p != m_end;
}

// The closing quote of the string whose text starts at `from`; the end of the text when the
// string is not valid (a control character, an unknown escape, a lone surrogate escape, bytes
// that are not well-formed UTF-8, no closing quote), and the text is then broken.
const char *JsonRecordReader::stringEnd(const char *from, bool *escaped)
{
    *escaped = false;
    const auto *p = reinterpret_cast<const unsigned char *>(from);
    const auto *end = reinterpret_cast<const unsigned char *>(m_end);
    for (;;) {
        // Eight bytes at a time up to the first that needs a closer look.
        while (end - p >= 8) {
            const quint64 marks = Bytes::special(qFromLittleEndian<quint64>(p));
            if (marks) {
                p += std::countr_zero(marks) / 8;
                break;
            }
            p += 8;
        }
        if (p == end)
            break;
        const unsigned char c = *p;
        if (c == '"')
            return reinterpret_cast<const char *>(p);
        if (c == '\\') {
            *escaped = true;
            if (JsonSyntax::escapeFault(p, end))
                break;
        } else if (c < 0x20) {
            break;
        } else if (c < 0x80) {
            ++p;
        } else if (!JsonSyntax::utf8Sequence(p, end)) {
            break;
        }
    }
    m_broken = true;
    return m_end;
}

JsonRecordReader::Token JsonRecordReader::readToken()
{
    Token token;
    token.begin = ++m_p; // after the opening quote
    if (startsWithMark(token.begin, m_end))
        m_unusual = true;
    token.end = stringEnd(token.begin, &token.escaped);
    m_p = token.end == m_end ? m_end : token.end + 1;
    return token;
}

// The text of a string with escapes as UTF-8 (a surrogate pair, two escapes, is one character).
void JsonRecordReader::unescape(const Token &token, std::string &out)
{
    out.clear();
    const char *run = token.begin;
    const char *p = token.begin;
    while (p < token.end) {
        if (*p != '\\') {
            ++p;
            continue;
        }
        out.append(run, size_t(p - run));
        ++p;
        const char escape = *p++;
        switch (escape) {
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
            char32_t code = hex4(p);
            if (code >= 0xD800 && code <= 0xDBFF) {
                p += 2; // the "\u" of the low half
                code = 0x10000 + ((code - 0xD800) << 10) + (hex4(p) - 0xDC00);
            }
            appendUtf8(out, code);
            break;
        }
        default: out += escape; break; // '"', '\\' or '/'
        }
        run = p;
    }
    out.append(run, size_t(token.end - run));
}

QByteArrayView JsonRecordReader::readName()
{
    const Token token = readToken();
    if (m_broken)
        return {};
    if (!token.escaped)
        return QByteArrayView(token.begin, token.size());
    unescape(token, m_name);
    return QByteArrayView(m_name.data(), qsizetype(m_name.size()));
}

QString JsonRecordReader::text(const Token &token)
{
    if (!token.escaped)
        return fromUtf8(token.begin, token.size());
    unescape(token, m_buffer);
    return fromUtf8(m_buffer.data(), qsizetype(m_buffer.size()));
}

std::optional<JsonRecordReader::Number> JsonRecordReader::readNumber()
{
    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    const char *begin = m_p;
    const auto isDigit = [this] { return m_p < m_end && *m_p >= '0' && *m_p <= '9'; };
    bool plain = true;
    bool nonZeroDigit = false; // in the digits before the exponent
    const auto digits = [&](bool mantissa) {
        while (isDigit()) {
            nonZeroDigit = nonZeroDigit || (mantissa && *m_p != '0');
            ++m_p;
        }
    };
    if (peek() == '-')
        ++m_p;
    if (peek() == '0') {
        ++m_p;
    } else if (isDigit()) {
        digits(true);
    } else {
        m_broken = true;
        return std::nullopt;
    }
    if (peek() == '.') {
        plain = false;
        ++m_p;
        if (!isDigit()) {
            m_broken = true;
            return std::nullopt;
        }
        digits(true);
    }
    if (peek() == 'e' || peek() == 'E') {
        plain = false;
        ++m_p;
        if (peek() == '+' || peek() == '-')
            ++m_p;
        if (!isDigit()) {
            m_broken = true;
            return std::nullopt;
        }
        digits(false);
    }
    Number number;
    if (plain) {
        long long whole = 0;
        const auto [end, status] = std::from_chars(begin, m_p, whole);
        if (status != std::errc() || end != m_p) {
            m_unusual = true;
            return std::nullopt;
        }
        number.integer = true;
        number.whole = whole;
        number.real = double(whole);
        return number;
    }
    double real = 0;
    const auto [end, status] = std::from_chars(begin, m_p, real);
    if (status != std::errc() || end != m_p || !std::isfinite(real)
        || (real == 0 && nonZeroDigit)
        || (real != 0 && std::fabs(real) < std::numeric_limits<double>::min())) {
        m_unusual = true;
        return std::nullopt;
    }
    // The tree reader holds an integral double within 64 bits as that integer.
    if (real == std::trunc(real) && real >= -9223372036854775808.0
        && real < 9223372036854775808.0) {
        number.integer = true;
        number.whole = qint64(real);
        number.real = double(number.whole);
        return number;
    }
    number.real = real;
    return number;
}

void JsonRecordReader::skipValue()
{
    switch (peek()) {
    case '{': readObject([this](QByteArrayView) { skipValue(); }); break;
    case '[': readArray([this] { skipValue(); }); break;
    case '"':
        if (m_skippedMarkUnusual) {
            readToken();
        } else {
            bool escaped = false;
            const char *end = stringEnd(m_p + 1, &escaped);
            m_p = end == m_end ? m_end : end + 1;
        }
        break;
    case 't': literal("true"); break;
    case 'f': literal("false"); break;
    case 'n': literal("null"); break;
    default: readNumber(); break;
    }
}

bool JsonRecordReader::stringValue(QString &out, Recent<QString> *recent)
{
    switch (peek()) {
    case '"': {
        const Token token = readToken();
        if (m_broken)
            return true;
        if (!recent) {
            out = text(token);
        } else if (recent->sameAs(token)) {
            out = recent->value;
        } else {
            recent->keep(token, text(token));
            out = recent->value;
        }
        return true;
    }
    case 'n': literal("null"); return false;
    default: unexpected(); return false;
    }
}

bool JsonRecordReader::boolValue(bool &out)
{
    switch (peek()) {
    case 't':
        out = true;
        return literal("true");
    case 'f':
        out = false;
        return literal("false");
    case 'n': literal("null"); return false;
    default: unexpected(); return false;
    }
}

std::optional<JsonRecordReader::Number> JsonRecordReader::numberValue()
{
    const char c = peek();
    if (c == 'n') {
        literal("null");
        return std::nullopt;
    }
    if (c != '-' && !(c >= '0' && c <= '9')) {
        unexpected();
        return std::nullopt;
    }
    return readNumber();
}

bool JsonRecordReader::integerValue(qint64 &out)
{
    const auto number = numberValue();
    if (!number)
        return false;
    if (!number->integer) {
        m_failed = true;
        return false;
    }
    out = number->whole;
    return true;
}

bool JsonRecordReader::doubleValue(double &out)
{
    const auto number = numberValue();
    if (!number)
        return false;
    out = number->real;
    return true;
}
