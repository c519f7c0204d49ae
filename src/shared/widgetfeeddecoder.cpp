#include "shared/widgetfeeddecoder.h"

#include "common/jsonsyntax.h"

#include <QStringDecoder>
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

// Walks a text that has passed the grammar check. Every value is consumed, also after a fault
// was found, so that anything the tree reader would read otherwise is still seen; the walk ends
// early only when such a thing is found.
class Decoder
{
public:
    explicit Decoder(const QByteArray &text)
        : m_p(text.constData())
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

    template <typename Member>
    void readObject(Member member);
    template <typename Element>
    void readArray(Element element);
    QByteArrayView readName();
    const char *stringEnd(const char *from, bool *escaped) const;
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

    const char *m_p;
    const char *m_end;
    int m_depth = 0;
    bool m_failed = false;
    bool m_unusual = false;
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
        const QByteArrayView name = readName();
        if (m_unusual)
            return;
        skipSpace();
        ++m_p; // ':'
        skipSpace();
        member(name);
        if (m_unusual)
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
        if (m_unusual)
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
        const char *quote = static_cast<const char *>(std::memchr(p, '"', m_end - p));
        if (!quote)
            return m_end;
        // A quote after an odd run of backslashes is part of the text.
        const char *before = quote;
        while (before > from && before[-1] == '\\')
            --before;
        if (before != quote || std::memchr(p, '\\', quote - p))
            *escaped = true;
        if ((quote - before) % 2 == 0)
            return quote;
        p = quote + 1;
    }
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
    m_p = end + 1;
    if (!escaped)
        return QByteArrayView(begin, end - begin);
    m_name = decodeString(begin, end, true).toUtf8();
    return m_name;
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
        case '"': {
            bool escaped = false;
            m_p = stringEnd(m_p + 1, &escaped) + 1;
            break;
        }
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

bool Decoder::stringValue(QString &out, Recent *recent)
{
    switch (peek()) {
    case '"': out = readString(recent); return true;
    case 'n': m_p += 4; return false;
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
        m_p += 4;
        out = true;
        return true;
    case 'f':
        m_p += 5;
        out = false;
        return true;
    case 'n': m_p += 4; return false;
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
        m_p += 4;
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
    case 'n': m_p += 4; return false;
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
                m_p += 4;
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
                m_p += 4;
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
    if (m_unusual)
        result.verdict = Verdict::Unusual;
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
    if (!JsonSyntax::check(text))
        return {};
    return Decoder(text).run();
}

} // namespace WidgetFeedDecoder
