#include "core/storefiledecoder.h"

#include "common/jsonsyntax.h"
#include "common/uuidtext.h"

#include <QStringDecoder>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace StoreFileDecoder {
namespace {

using StoreFile::Contents;

constexpr int depthLimit = 512;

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

// The raw text of a string between its quotes.
struct Token
{
    const char *begin = nullptr;
    const char *end = nullptr;
    bool escaped = false;

    qsizetype size() const { return end - begin; }
    bool sameAs(const Token &other) const
    {
        return other.begin && other.size() == size()
               && std::memcmp(other.begin, begin, size_t(size())) == 0;
    }
};

// The last raw text read for a field and its value: the next record whose field has the same
// raw text shares that value instead of holding a copy of its own.
template <typename Value>
struct Recent
{
    Token raw;
    Value value;
};

// A number as the tree reader holds it, as far as the store reads numbers: an integer within
// 64 bits (also when written with a fraction or an exponent), or some other number.
struct Number
{
    bool integer = false;
    qint64 whole = 0;
};

// Walks a text that has passed the grammar check. The walk stops at the first thing that is not
// plainly a valid store file: a fault or anything the tree reader reads its own way.
class Decoder
{
public:
    explicit Decoder(const QByteArray &text)
        : m_p(text.constData())
        , m_end(text.constData() + text.size())
    {
    }

    std::optional<Contents> run();

private:
    void stop() { m_stopped = true; }
    char peek() const { return m_p < m_end ? *m_p : '\0'; }
    void skipSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }
    bool enter()
    {
        if (++m_depth > depthLimit)
            stop();
        return !m_stopped;
    }
    void leave() { --m_depth; }
    // Notes that member `index` of an object is given; a second time stops the walk.
    bool firstTime(quint32 &seen, int index)
    {
        const quint32 bit = quint32(1) << index;
        if (seen & bit)
            stop();
        seen |= bit;
        return !m_stopped;
    }
    template <std::size_t N>
    static int indexOf(QByteArrayView name, const QByteArrayView (&names)[N])
    {
        for (std::size_t i = 0; i < N; ++i) {
            if (name == names[i])
                return int(i);
        }
        return -1;
    }

    template <typename Member>
    void readObject(Member member);
    template <typename Element>
    void readArray(Element element);
    const char *stringEnd(const char *from, bool *escaped) const;
    Token readToken();
    QByteArrayView readName();
    static void unescape(const Token &token, std::string &out);
    QString text(const Token &token);
    std::optional<Number> readNumber();
    void skipValue();

    // Readers of a member's value: each returns whether a value was read. Null is no value; a
    // value of another type (or a text that is no UUID) stops the walk.
    bool stringValue(QString &out, Recent<QString> *recent = nullptr);
    bool uuidValue(QUuid &out, Recent<QUuid> *recent = nullptr);
    bool boolValue(bool &out);
    bool integerValue(qint64 &out);
    bool kindValue(LaunchKind &out);

    void readDocument(Contents &contents);
    void readGroup(QList<ItemGroup> &groups);
    void readItems(QList<LaunchItem> &items);
    void readItem(QList<LaunchItem> &items, const LaunchItem &blank);
    void readShortcut(KeyCombo &keys);

    const char *m_p;
    const char *m_end;
    int m_depth = 0;
    bool m_stopped = false;
    std::string m_name;   // a name with escapes, decoded
    std::string m_buffer; // a string with escapes, decoded
    Recent<QString> m_symbol, m_command, m_terminal;
    Recent<QUuid> m_groupId;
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
        const QByteArrayView name = readName();
        if (m_stopped)
            return;
        skipSpace();
        ++m_p; // ':'
        skipSpace();
        member(name);
        if (m_stopped)
            return;
        skipSpace();
        if (peek() == ',') {
            ++m_p;
            skipSpace();
            continue;
        }
        ++m_p; // '}'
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
        if (m_stopped)
            return;
        skipSpace();
        if (peek() == ',') {
            ++m_p;
            skipSpace();
            continue;
        }
        ++m_p; // ']'
        break;
    }
    leave();
}

// The closing quote of the string whose text starts at `from`.
const char *Decoder::stringEnd(const char *from, bool *escaped) const
{
    *escaped = false;
    const char *p = from;
    for (;;) {
        const char *quote = static_cast<const char *>(std::memchr(p, '"', size_t(m_end - p)));
        if (!quote)
            return m_end;
        // A quote after an odd run of backslashes is part of the text.
        const char *before = quote;
        while (before > from && before[-1] == '\\')
            --before;
        if (before != quote || std::memchr(p, '\\', size_t(quote - p)))
            *escaped = true;
        if ((quote - before) % 2 == 0)
            return quote;
        p = quote + 1;
    }
}

Token Decoder::readToken()
{
    Token token;
    token.begin = ++m_p; // after the opening quote
    if (startsWithMark(token.begin, m_end))
        stop();
    token.end = stringEnd(token.begin, &token.escaped);
    m_p = token.end + 1;
    return token;
}

// The text of a string with escapes as UTF-8 (a surrogate pair, two escapes, is one character).
void Decoder::unescape(const Token &token, std::string &out)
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

QByteArrayView Decoder::readName()
{
    const Token token = readToken();
    if (!token.escaped)
        return QByteArrayView(token.begin, token.size());
    unescape(token, m_name);
    return QByteArrayView(m_name.data(), qsizetype(m_name.size()));
}

QString Decoder::text(const Token &token)
{
    if (!token.escaped)
        return QString::fromUtf8(token.begin, token.size());
    unescape(token, m_buffer);
    return fromUtf8(m_buffer.data(), qsizetype(m_buffer.size()));
}

std::optional<Number> Decoder::readNumber()
{
    const char *begin = m_p;
    bool plain = true;
    bool nonZeroDigit = false;
    bool inExponent = false;
    while (m_p < m_end) {
        const char c = *m_p;
        if (c == '.' || c == 'e' || c == 'E') {
            plain = false;
            inExponent = inExponent || c != '.';
        } else if (c >= '1' && c <= '9') {
            nonZeroDigit = nonZeroDigit || !inExponent;
        } else if (c != '0' && c != '-' && c != '+') {
            break;
        }
        ++m_p;
    }
    Number number;
    if (plain) {
        long long whole = 0;
        const auto [end, status] = std::from_chars(begin, m_p, whole);
        if (status != std::errc() || end != m_p) {
            stop();
            return std::nullopt;
        }
        number.integer = true;
        number.whole = whole;
        return number;
    }
    double real = 0;
    const auto [end, status] = std::from_chars(begin, m_p, real);
    if (status != std::errc() || end != m_p || !std::isfinite(real)
        || (real == 0 && nonZeroDigit)
        || (real != 0 && std::fabs(real) < std::numeric_limits<double>::min())) {
        stop();
        return std::nullopt;
    }
    // An integral double within 64 bits reads as that integer.
    if (real == std::trunc(real) && real >= -9223372036854775808.0
        && real < 9223372036854775808.0) {
        number.integer = true;
        number.whole = qint64(real);
    }
    return number;
}

void Decoder::skipValue()
{
    const int outer = m_depth;
    do {
        skipSpace();
        switch (peek()) {
        case '{':
        case '[':
            ++m_p;
            if (!enter())
                return;
            break;
        case '}':
        case ']':
            ++m_p;
            leave();
            break;
        case ',':
        case ':': ++m_p; break;
        case '"':
            readToken();
            if (m_stopped)
                return;
            break;
        case 't':
        case 'n': m_p += 4; break;
        case 'f': m_p += 5; break;
        case '\0': return;
        default:
            if (!readNumber())
                return;
            break;
        }
    } while (m_depth > outer);
}

bool Decoder::stringValue(QString &out, Recent<QString> *recent)
{
    switch (peek()) {
    case '"': {
        const Token token = readToken();
        if (!recent) {
            out = text(token);
        } else if (token.sameAs(recent->raw)) {
            out = recent->value;
        } else {
            recent->raw = token;
            recent->value = text(token);
            out = recent->value;
        }
        return true;
    }
    case 'n': m_p += 4; return false;
    default: stop(); return false;
    }
}

bool Decoder::uuidValue(QUuid &out, Recent<QUuid> *recent)
{
    switch (peek()) {
    case '"': {
        const Token token = readToken();
        if (recent && token.sameAs(recent->raw)) {
            out = recent->value;
            return true;
        }
        const std::optional<QUuid> id =
            token.escaped ? UuidText::parse(text(token))
                          : UuidText::parse(QLatin1StringView(token.begin, token.size()));
        if (!id) {
            stop();
            return false;
        }
        if (recent) {
            recent->raw = token;
            recent->value = *id;
        }
        out = *id;
        return true;
    }
    case 'n': m_p += 4; return false;
    default: stop(); return false;
    }
}

bool Decoder::boolValue(bool &out)
{
    switch (peek()) {
    case 't':
        m_p += 4;
        out = true;
        return true;
    case 'f':
        m_p += 5;
        out = false;
        return true;
    case 'n': m_p += 4; return false;
    default: stop(); return false;
    }
}

bool Decoder::integerValue(qint64 &out)
{
    const char c = peek();
    if (c == 'n') {
        m_p += 4;
        return false;
    }
    if (c != '-' && !(c >= '0' && c <= '9')) {
        stop();
        return false;
    }
    const auto number = readNumber();
    if (!number || !number->integer) {
        stop();
        return false;
    }
    out = number->whole;
    return true;
}

bool Decoder::kindValue(LaunchKind &out)
{
    switch (peek()) {
    case '"': {
        const Token token = readToken();
        const QByteArrayView raw(token.begin, token.size());
        std::optional<LaunchKind> kind;
        if (token.escaped)
            kind = LaunchKinds::fromText(text(token));
        else if (raw == "terminal")
            kind = LaunchKind::Terminal;
        else if (raw == "application")
            kind = LaunchKind::Application;
        else if (raw == "file")
            kind = LaunchKind::File;
        if (!kind) {
            stop();
            return false;
        }
        out = *kind;
        return true;
    }
    case 'n': m_p += 4; return false;
    default: stop(); return false;
    }
}

void Decoder::readShortcut(KeyCombo &keys)
{
    static constexpr QByteArrayView names[] = {QByteArrayView("carbonKeyCode"),
                                              QByteArrayView("carbonModifiers")};
    quint32 seen = 0;
    quint32 given = 0;
    readObject([&](QByteArrayView name) {
        const int index = indexOf(name, names);
        if (index < 0) {
            skipValue();
            return;
        }
        if (!firstTime(seen, index))
            return;
        if (integerValue(index == 0 ? keys.carbonKeyCode : keys.carbonModifiers))
            given |= quint32(1) << index;
    });
    if (given != 0b11)
        stop();
}

void Decoder::readItem(QList<LaunchItem> &items, const LaunchItem &blank)
{
    static constexpr QByteArrayView names[] = {
        QByteArrayView("appPath"),     QByteArrayView("autoStart"),
        QByteArrayView("command"),     QByteArrayView("filePath"),
        QByteArrayView("groupID"),     QByteArrayView("iconAppPath"),
        QByteArrayView("id"),          QByteArrayView("kind"),
        QByteArrayView("name"),        QByteArrayView("shortcut"),
        QByteArrayView("terminalAppPath"), QByteArrayView("workingDirectory")};
    LaunchItem item = blank;
    bool hasId = false;
    quint32 seen = 0;
    readObject([&](QByteArrayView name) {
        const int index = indexOf(name, names);
        if (index < 0) {
            skipValue();
            return;
        }
        if (!firstTime(seen, index))
            return;
        switch (index) {
        case 0: stringValue(item.appPath); break;
        case 1: boolValue(item.autoStart); break;
        case 2: stringValue(item.command, &m_command); break;
        case 3: stringValue(item.filePath); break;
        case 4: {
            QUuid group;
            if (uuidValue(group, &m_groupId))
                item.groupID = group;
            break;
        }
        case 5: stringValue(item.iconAppPath); break;
        case 6: hasId = uuidValue(item.id); break;
        case 7: kindValue(item.kind); break;
        case 8: stringValue(item.name); break;
        case 9:
            if (peek() == '{') {
                KeyCombo keys;
                readShortcut(keys);
                item.shortcut = keys;
            } else if (peek() == 'n') {
                m_p += 4;
            } else {
                stop();
            }
            break;
        case 10: stringValue(item.terminalAppPath, &m_terminal); break;
        case 11: stringValue(item.workingDirectory); break;
        }
    });
    if (m_stopped)
        return;
    // An entry without an id is a new one.
    if (!hasId)
        item.id = QUuid::createUuid();
    items.append(std::move(item));
}

void Decoder::readItems(QList<LaunchItem> &items)
{
    // The defaults of every key an entry leaves out, made once.
    const LaunchItem blank{QUuid()};
    readArray([&] {
        if (peek() == '{')
            readItem(items, blank);
        else
            stop();
    });
}

void Decoder::readGroup(QList<ItemGroup> &groups)
{
    static constexpr QByteArrayView names[] = {QByteArrayView("id"), QByteArrayView("name"),
                                              QByteArrayView("symbol")};
    ItemGroup group;
    quint32 seen = 0;
    quint32 given = 0;
    readObject([&](QByteArrayView name) {
        const int index = indexOf(name, names);
        if (index < 0) {
            skipValue();
            return;
        }
        if (!firstTime(seen, index))
            return;
        bool read = false;
        switch (index) {
        case 0: read = uuidValue(group.id); break;
        case 1: read = stringValue(group.name); break;
        case 2: read = stringValue(group.symbol, &m_symbol); break;
        }
        if (read)
            given |= quint32(1) << index;
    });
    if (given != 0b111)
        stop();
    if (!m_stopped)
        groups.append(std::move(group));
}

void Decoder::readDocument(Contents &contents)
{
    static constexpr QByteArrayView names[] = {QByteArrayView("version"),
                                              QByteArrayView("groups"), QByteArrayView("items")};
    quint32 seen = 0;
    quint32 given = 0;
    readObject([&](QByteArrayView name) {
        const int index = indexOf(name, names);
        if (index < 0) {
            skipValue();
            return;
        }
        if (!firstTime(seen, index))
            return;
        switch (index) {
        case 0: {
            qint64 version = 0;
            if (!integerValue(version))
                stop();
            break;
        }
        case 1:
            if (peek() == '[')
                readArray([&] {
                    if (peek() == '{')
                        readGroup(contents.groups);
                    else
                        stop();
                });
            else
                stop();
            break;
        case 2:
            if (peek() == '[')
                readItems(contents.items);
            else
                stop();
            break;
        }
        given |= quint32(1) << index;
    });
    if (given != 0b111)
        stop();
}

std::optional<Contents> Decoder::run()
{
    if (startsWithMark(m_p, m_end))
        m_p += 3;
    skipSpace();
    Contents contents;
    if (peek() == '{') {
        readDocument(contents);
    } else if (peek() == '[') {
        // Layout 1: the entries alone.
        contents.layout = 1;
        readItems(contents.items);
    } else {
        stop();
    }
    if (m_stopped)
        return std::nullopt;
    return contents;
}

} // namespace

std::optional<Contents> decode(const QByteArray &text)
{
    if (!JsonSyntax::check(text))
        return std::nullopt;
    return Decoder(text).run();
}

} // namespace StoreFileDecoder
