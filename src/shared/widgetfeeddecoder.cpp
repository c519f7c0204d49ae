#include "shared/widgetfeeddecoder.h"

#include "common/jsonsyntax.h"

#include <QStringDecoder>
#include <QtEndian>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace WidgetFeedDecoder {
namespace {

constexpr int depthLimit = 512;

// The raw bytes of the last string read for a field, with its value: the next record whose
// field has the same bytes shares that value instead of holding a copy of its own.
struct Recent
{
    const char *begin = nullptr;
    qsizetype size = -1;
    QString value;
};

// A number as the tree reader holds it: an integer when the text has no fraction or exponent
// and fits into 64 bits, a double otherwise.
struct Number
{
    bool integer = false;
    qint64 whole = 0;
    double real = 0;
};

// Walks the text and checks its grammar on the way (RFC 8259, in well-formed UTF-8). Every value
// is consumed, also after a fault of a record was found, so that anything the tree reader would
// read otherwise is still seen; the walk ends early only when such a thing is found or the
// grammar is broken.
class Decoder
{
public:
    explicit Decoder(const QByteArray &text)
        : m_text(text)
        , m_p(text.constData())
        , m_end(text.constData() + text.size())
    {
    }

    Result run();

private:
    char peek() const { return m_p < m_end ? *m_p : '\0'; }
    void skipSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }
    bool enter()
    {
        if (++m_depth > depthLimit)
            m_unusual = true;
        return !m_unusual;
    }
    void leave() { --m_depth; }
    // The walk goes no further: the grammar is broken, or the tree reader decides.
    bool stopped() const { return m_broken || m_unusual; }
    // Consumes `word` ("true", "false" or "null"), which the value begins with.
    bool literal(QByteArrayView word)
    {
        if (m_end - m_p < word.size() || std::memcmp(m_p, word.data(), word.size()) != 0) {
            m_broken = true;
            return false;
        }
        m_p += word.size();
        return true;
    }

    template <typename Member>
    void readObject(Member member);
    template <typename Element>
    void readArray(Element element);
    QByteArrayView readName();
    const char *stringEnd(const char *from, bool *escaped);
    bool escape(const unsigned char *&p);
    static bool utf8Sequence(const unsigned char *&p, const unsigned char *end);
    QString readString(Recent *recent = nullptr);
    QString decodeString(const char *begin, const char *end, bool escaped) const;
    std::optional<Number> readNumber();
    void skipValue();

    // Readers of a member's value as the records' keys read them: null counts as absent, a
    // value of another type is a fault (and is skipped). Each returns whether a value was read.
    bool stringValue(QString &out, Recent *recent = nullptr);
    bool boolValue(bool &out);
    bool integerValue(qint64 &out);
    bool doubleValue(double &out);
    // The number of a member's value, or nothing for null and for a value of another type.
    std::optional<Number> numberValue();

    void readDocument(WidgetData &data);
    void readGroup(QList<WidgetGroup> &groups);
    void readItem(QList<WidgetItem> &items);
    void readStatus(WidgetStatus &status);
    void readPort(QList<WidgetStatus::Port> &ports);
    void readHost(QList<WidgetStatus::Host> &hosts);
    void readBackup(WidgetStatus::Backup &backup);
    // Reads the array of records under a key: `element` for each object, a fault for anything
    // else; null counts as absent.
    template <typename Element>
    bool recordArray(Element element);

    // Which of `names` `name` is, or -1.
    template <std::size_t N>
    static int indexOf(QByteArrayView name, const QByteArrayView (&names)[N])
    {
        for (std::size_t i = 0; i < N; ++i) {
            if (name == names[i])
                return int(i);
        }
        return -1;
    }
    // Notes that member `index` of a record is given; a second time is for the tree reader.
    bool firstTime(quint32 &seen, int index)
    {
        const quint32 bit = quint32(1) << index;
        if (seen & bit)
            m_unusual = true;
        seen |= bit;
        return !m_unusual;
    }

    const QByteArray &m_text;
    const char *m_p;
    const char *m_end;
    int m_depth = 0;
    bool m_failed = false;
    bool m_unusual = false;
    bool m_broken = false; // the text is not JSON
    QByteArray m_name; // a decoded name that had escapes
    Recent m_symbol, m_groupId, m_branch, m_subtitle;
};

template <typename Member>
void Decoder::readObject(Member member)
{
    ++m_p; // '{'
    if (!enter())
        return;
    skipSpace();
    if (peek() == '}') {
        ++m_p;
        leave();
        return;
    }
    for (;;) {
        if (peek() != '"') {
            m_broken = true;
            return;
        }
        const QByteArrayView name = readName();
        if (stopped())
            return;
        skipSpace();
        if (peek() != ':') {
            m_broken = true;
            return;
        }
        ++m_p;
        skipSpace();
        member(name);
        if (stopped())
            return;
        skipSpace();
        const char next = peek();
        if (next == ',') {
            ++m_p;
            skipSpace();
            continue;
        }
        if (next != '}') {
            m_broken = true;
            return;
        }
        ++m_p;
        break;
    }
    leave();
}

template <typename Element>
void Decoder::readArray(Element element)
{
    ++m_p; // '['
    if (!enter())
        return;
    skipSpace();
    if (peek() == ']') {
        ++m_p;
        leave();
        return;
    }
    for (;;) {
        element();
        if (stopped())
            return;
        skipSpace();
        const char next = peek();
        if (next == ',') {
            ++m_p;
            skipSpace();
            continue;
        }
        if (next != ']') {
            m_broken = true;
            return;
        }
        ++m_p;
        break;
    }
    leave();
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

// The closing quote of the string whose text starts at `from`; the end of the text when the
// string is not valid (a control character, an unknown escape, a lone surrogate escape, bytes
// that are not well-formed UTF-8, no closing quote), and the text is then broken.
const char *Decoder::stringEnd(const char *from, bool *escaped)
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
            if (!escape(p))
                break;
        } else if (c < 0x20) {
            break;
        } else if (c < 0x80) {
            ++p;
        } else if (!utf8Sequence(p, end)) {
            break;
        }
    }
    m_broken = true;
    return m_end;
}

// One escape, at its backslash: one of the eight single characters, or \u with four hexadecimal
// digits, a high surrogate only with a low one after it.
bool Decoder::escape(const unsigned char *&p)
{
    const auto *end = reinterpret_cast<const unsigned char *>(m_end);
    ++p; // the backslash
    if (p == end)
        return false;
    switch (*p) {
    case '"':
    case '\\':
    case '/':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't': ++p; return true;
    case 'u': break;
    default: return false;
    }
    ++p;
    const auto hex4 = [&p, end]() -> int {
        if (end - p < 4)
            return -1;
        int code = 0;
        for (int i = 0; i < 4; ++i) {
            const unsigned char c = p[i];
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return -1;
            code = code * 16 + digit;
        }
        p += 4;
        return code;
    };
    const int code = hex4();
    if (code < 0 || (code >= 0xDC00 && code <= 0xDFFF))
        return false;
    if (code >= 0xD800 && code <= 0xDBFF) {
        if (end - p < 2 || p[0] != '\\' || p[1] != 'u')
            return false;
        p += 2;
        const int low = hex4();
        if (low < 0xDC00 || low > 0xDFFF)
            return false;
    }
    return true;
}

// One multi-byte UTF-8 sequence, well-formed as Unicode defines it: no overlong forms, no
// encoded surrogates, nothing above U+10FFFF.
bool Decoder::utf8Sequence(const unsigned char *&p, const unsigned char *end)
{
    const unsigned char lead = *p;
    int length;
    unsigned char low = 0x80, high = 0xBF; // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return false;
    }
    if (end - p < length || p[1] < low || p[1] > high)
        return false;
    for (int i = 2; i < length; ++i) {
        if (p[i] < 0x80 || p[i] > 0xBF)
            return false;
    }
    p += length;
    return true;
}

// UTF-8 text as it stands: QString::fromUtf8 would drop a U+FEFF at its start.
QString fromUtf8(const char *begin, qsizetype size)
{
    if (size >= 3 && uchar(begin[0]) == 0xEF && uchar(begin[1]) == 0xBB && uchar(begin[2]) == 0xBF)
        return QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless
                                                        | QStringDecoder::Flag::ConvertInitialBom)
            .decode(QByteArrayView(begin, size));
    return QString::fromUtf8(begin, size);
}

QString Decoder::decodeString(const char *begin, const char *end, bool escaped) const
{
    if (!escaped)
        return fromUtf8(begin, end - begin);
    QString text;
    const char *run = begin;
    const char *p = begin;
    const auto hex4 = [&p] {
        char16_t code = 0;
        for (int i = 0; i < 4; ++i, ++p) {
            const char c = *p;
            code = char16_t(code * 16
                            + (c >= '0' && c <= '9'   ? c - '0'
                               : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                      : c - 'A' + 10));
        }
        return code;
    };
    while (p < end) {
        if (*p != '\\') {
            ++p;
            continue;
        }
        if (p > run)
            text += fromUtf8(run, p - run);
        ++p;
        const char escape = *p++;
        switch (escape) {
        case 'b': text += QLatin1Char('\b'); break;
        case 'f': text += QLatin1Char('\f'); break;
        case 'n': text += QLatin1Char('\n'); break;
        case 'r': text += QLatin1Char('\r'); break;
        case 't': text += QLatin1Char('\t'); break;
        // A surrogate pair comes as two escapes, each one half of it.
        case 'u': text += QChar(hex4()); break;
        default: text += QLatin1Char(escape); break; // '"', '\\' or '/'
        }
        run = p;
    }
    if (p > run)
        text += fromUtf8(run, p - run);
    return text;
}

QString Decoder::readString(Recent *recent)
{
    const char *begin = ++m_p; // after the opening quote
    if (m_end - begin >= 3 && uchar(begin[0]) == 0xEF && uchar(begin[1]) == 0xBB
        && uchar(begin[2]) == 0xBF)
        m_unusual = true;
    bool escaped = false;
    const char *end = stringEnd(begin, &escaped);
    if (end == m_end) {
        m_p = m_end;
        return QString();
    }
    m_p = end + 1;
    if (recent) {
        if (recent->size == end - begin && std::memcmp(recent->begin, begin, end - begin) == 0)
            return recent->value;
        recent->begin = begin;
        recent->size = end - begin;
        recent->value = decodeString(begin, end, escaped);
        return recent->value;
    }
    return decodeString(begin, end, escaped);
}

QByteArrayView Decoder::readName()
{
    const char *begin = ++m_p;
    if (m_end - begin >= 3 && uchar(begin[0]) == 0xEF && uchar(begin[1]) == 0xBB
        && uchar(begin[2]) == 0xBF)
        m_unusual = true;
    bool escaped = false;
    const char *end = stringEnd(begin, &escaped);
    if (end == m_end) {
        m_p = m_end;
        return {};
    }
    m_p = end + 1;
    if (!escaped)
        return QByteArrayView(begin, end - begin);
    m_name = decodeString(begin, end, true).toUtf8();
    return m_name;
}

std::optional<Number> Decoder::readNumber()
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

void Decoder::skipValue()
{
    switch (peek()) {
    case '{': readObject([this](QByteArrayView) { skipValue(); }); break;
    case '[': readArray([this] { skipValue(); }); break;
    case '"': {
        bool escaped = false;
        const char *end = stringEnd(m_p + 1, &escaped);
        m_p = end == m_end ? m_end : end + 1;
        break;
    }
    case 't': literal("true"); break;
    case 'f': literal("false"); break;
    case 'n': literal("null"); break;
    default: readNumber(); break;
    }
}

bool Decoder::stringValue(QString &out, Recent *recent)
{
    switch (peek()) {
    case '"': out = readString(recent); return true;
    case 'n': literal("null"); return false;
    default:
        m_failed = true;
        skipValue();
        return false;
    }
}

bool Decoder::boolValue(bool &out)
{
    switch (peek()) {
    case 't':
        out = true;
        return literal("true");
    case 'f':
        out = false;
        return literal("false");
    case 'n': literal("null"); return false;
    default:
        m_failed = true;
        skipValue();
        return false;
    }
}

std::optional<Number> Decoder::numberValue()
{
    const char c = peek();
    if (c == 'n') {
        literal("null");
        return std::nullopt;
    }
    if (c != '-' && !(c >= '0' && c <= '9')) {
        m_failed = true;
        skipValue();
        return std::nullopt;
    }
    return readNumber();
}

bool Decoder::integerValue(qint64 &out)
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

bool Decoder::doubleValue(double &out)
{
    const auto number = numberValue();
    if (!number)
        return false;
    out = number->real;
    return true;
}

template <typename Element>
bool Decoder::recordArray(Element element)
{
    switch (peek()) {
    case '[':
        readArray([&] {
            if (peek() == '{') {
                element();
            } else {
                m_failed = true;
                skipValue();
            }
        });
        return true;
    case 'n': literal("null"); return false;
    default:
        m_failed = true;
        skipValue();
        return false;
    }
}

void Decoder::readGroup(QList<WidgetGroup> &groups)
{
    static constexpr QByteArrayView names[] = {QByteArrayView("id"), QByteArrayView("name"),
                                              QByteArrayView("symbol")};
    WidgetGroup group;
    quint32 seen = 0;
    quint32 given = 0;
    readObject([&](QByteArrayView name) {
        const int index = indexOf(name, names);
        if (index < 0 || !firstTime(seen, index)) {
            skipValue();
            return;
        }
        bool read = false;
        switch (index) {
        case 0: read = stringValue(group.id); break;
        case 1: read = stringValue(group.name); break;
        case 2: read = stringValue(group.symbol, &m_symbol); break;
        }
        if (read)
            given |= quint32(1) << index;
    });
    if (given != 0b111)
        m_failed = true;
    if (!m_failed)
        groups.append(std::move(group));
}

void Decoder::readItem(QList<WidgetItem> &items)
{
    static constexpr QByteArrayView names[] = {
        QByteArrayView("id"),         QByteArrayView("name"),
        QByteArrayView("isApp"),      QByteArrayView("subtitle"),
        QByteArrayView("groupID"),    QByteArrayView("isRunning"),
        QByteArrayView("branch"),     QByteArrayView("gitChanges"),
        QByteArrayView("gitAhead"),   QByteArrayView("gitBehind")};
    WidgetItem item;
    quint32 seen = 0;
    quint32 given = 0;
    readObject([&](QByteArrayView name) {
        const int index = indexOf(name, names);
        if (index < 0 || !firstTime(seen, index)) {
            skipValue();
            return;
        }
        bool read = false;
        switch (index) {
        case 0: read = stringValue(item.id); break;
        case 1: read = stringValue(item.name); break;
        case 2: read = boolValue(item.isApp); break;
        case 3: read = stringValue(item.subtitle, &m_subtitle); break;
        case 4: read = stringValue(item.groupID, &m_groupId); break;
        case 5: read = boolValue(item.isRunning); break;
        case 6: read = stringValue(item.branch, &m_branch); break;
        case 7: read = integerValue(item.gitChanges); break;
        case 8: read = integerValue(item.gitAhead); break;
        case 9: read = integerValue(item.gitBehind); break;
        }
        if (read)
            given |= quint32(1) << index;
    });
    if ((given & 0b11) != 0b11)
        m_failed = true;
    if (!m_failed)
        items.append(std::move(item));
}

void Decoder::readPort(QList<WidgetStatus::Port> &ports)
{
    static constexpr QByteArrayView names[] = {QByteArrayView("port"),
                                              QByteArrayView("open")};
    WidgetStatus::Port port;
    quint32 seen = 0;
    quint32 given = 0;
    readObject([&](QByteArrayView name) {
        const int index = indexOf(name, names);
        if (index < 0 || !firstTime(seen, index)) {
            skipValue();
            return;
        }
        const bool read = index == 0 ? integerValue(port.port) : boolValue(port.open);
        if (read)
            given |= quint32(1) << index;
    });
    if (given != 0b11)
        m_failed = true;
    if (!m_failed)
        ports.append(port);
}

void Decoder::readHost(QList<WidgetStatus::Host> &hosts)
{
    static constexpr QByteArrayView names[] = {QByteArrayView("name"), QByteArrayView("ok"),
                                              QByteArrayView("url")};
    WidgetStatus::Host host;
    quint32 seen = 0;
    quint32 given = 0;
    readObject([&](QByteArrayView name) {
        const int index = indexOf(name, names);
        if (index < 0 || !firstTime(seen, index)) {
            skipValue();
            return;
        }
        bool read = false;
        switch (index) {
        case 0: read = stringValue(host.name); break;
        case 1: read = boolValue(host.ok); break;
        case 2: {
            QString url;
            read = stringValue(url);
            if (read)
                host.url = std::move(url);
            break;
        }
        }
        if (read)
            given |= quint32(1) << index;
    });
    if ((given & 0b11) != 0b11)
        m_failed = true;
    if (!m_failed)
        hosts.append(std::move(host));
}

void Decoder::readBackup(WidgetStatus::Backup &backup)
{
    static constexpr QByteArrayView names[] = {QByteArrayView("last"),
                                              QByteArrayView("running"),
                                              QByteArrayView("percent")};
    quint32 seen = 0;
    readObject([&](QByteArrayView name) {
        const int index = indexOf(name, names);
        if (index < 0 || !firstTime(seen, index)) {
            skipValue();
            return;
        }
        switch (index) {
        case 0: {
            double last = 0;
            if (doubleValue(last))
                backup.last = last;
            break;
        }
        case 1: {
            bool running = false;
            if (boolValue(running))
                backup.running = running;
            break;
        }
        case 2: {
            qint64 percent = 0;
            if (integerValue(percent))
                backup.percent = percent;
            break;
        }
        }
    });
}

void Decoder::readStatus(WidgetStatus &status)
{
    static constexpr QByteArrayView names[] = {
        QByteArrayView("ports"), QByteArrayView("tailscale"), QByteArrayView("hosts"),
        QByteArrayView("backup")};
    quint32 seen = 0;
    quint32 given = 0;
    readObject([&](QByteArrayView name) {
        const int index = indexOf(name, names);
        if (index < 0 || !firstTime(seen, index)) {
            skipValue();
            return;
        }
        bool read = false;
        switch (index) {
        case 0: read = recordArray([&] { readPort(status.ports); }); break;
        case 1: {
            bool tailscale = false;
            read = boolValue(tailscale);
            if (read)
                status.tailscale = tailscale;
            break;
        }
        case 2: read = recordArray([&] { readHost(status.hosts); }); break;
        case 3:
            if (peek() == '{') {
                status.backup.emplace();
                readBackup(*status.backup);
            } else if (peek() == 'n') {
                literal("null");
            } else {
                m_failed = true;
                skipValue();
            }
            break;
        }
        if (read)
            given |= quint32(1) << index;
    });
    if ((given & 0b101) != 0b101)
        m_failed = true;
}

void Decoder::readDocument(WidgetData &data)
{
    static constexpr QByteArrayView names[] = {
        QByteArrayView("groups"), QByteArrayView("items"), QByteArrayView("status"),
        QByteArrayView("showDisk"), QByteArrayView("showNetwork")};
    quint32 seen = 0;
    quint32 given = 0;
    readObject([&](QByteArrayView name) {
        const int index = indexOf(name, names);
        if (index < 0 || !firstTime(seen, index)) {
            skipValue();
            return;
        }
        bool read = false;
        switch (index) {
        case 0: read = recordArray([&] { readGroup(data.groups); }); break;
        case 1: read = recordArray([&] { readItem(data.items); }); break;
        case 2:
            if (peek() == '{') {
                data.status.emplace();
                readStatus(*data.status);
            } else if (peek() == 'n') {
                literal("null");
            } else {
                m_failed = true;
                skipValue();
            }
            break;
        case 3:
        case 4: {
            bool flag = false;
            if (boolValue(flag))
                (index == 3 ? data.showDisk : data.showNetwork) = flag;
            break;
        }
        }
        if (read)
            given |= quint32(1) << index;
    });
    if ((given & 0b11) != 0b11)
        m_failed = true;
}

Result Decoder::run()
{
    if (m_end - m_p >= 3 && uchar(m_p[0]) == 0xEF && uchar(m_p[1]) == 0xBB
        && uchar(m_p[2]) == 0xBF)
        m_p += 3;
    skipSpace();
    Result result;
    if (peek() == '{') {
        readDocument(result.data);
    } else {
        m_failed = true;
        skipValue();
    }
    if (!stopped()) {
        skipSpace();
        m_broken = m_p != m_end; // only white space after the value
    }
    if (m_broken)
        result.verdict = Verdict::Failed;
    else if (m_unusual) // where the walk stopped: the rest of the text may still be broken
        result.verdict = JsonSyntax::check(m_text) ? Verdict::Unusual : Verdict::Failed;
    else if (m_failed)
        result.verdict = Verdict::Failed;
    else
        result.verdict = Verdict::Decoded;
    if (result.verdict != Verdict::Decoded)
        result.data = WidgetData();
    return result;
}

} // namespace

Result decode(const QByteArray &text)
{
    return Decoder(text).run();
}

} // namespace WidgetFeedDecoder
