#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstring>
#include <optional>
#include <string>

// Reads records straight from the bytes of a JSON text, in one pass that checks the grammar on
// the way (RFC 8259, in well-formed UTF-8), without a tree of JSON values in between. A decoder
// derives from it and reads its own records, keys and defaults with the members below.
//
// How the walk ends: `broken()` (the text is not JSON), `unusual()` (the text holds something
// only the tree reader can tell: a string or name that begins with the raw character U+FEFF, an
// integer beyond 64 bits, a number beyond the range of a double or closer to zero than its normal
// range, nesting deeper than 512 levels, a key of a record given twice), `failed()` (a record does
// not decode). Every value is consumed, also after a fault of a record, so that anything the tree
// reader would read otherwise is still seen; the walk ends early only when the text is broken or
// unusual, and whether the rest of the text is broken is then not known.
class JsonRecordReader
{
public:
    bool broken() const { return m_broken; }
    bool unusual() const { return m_unusual; }
    bool failed() const { return m_failed; }
    // The whole text was walked and every record decoded.
    bool decoded() const { return !m_broken && !m_unusual && !m_failed; }

protected:
    // `skippedMarkUnusual`: a string that begins with U+FEFF is unusual also where its value is
    // skipped, not only where it is read.
    explicit JsonRecordReader(const QByteArray &text, bool skippedMarkUnusual = false)
        : m_text(text)
        , m_p(text.constData())
        , m_end(text.constData() + text.size())
        , m_skippedMarkUnusual(skippedMarkUnusual)
    {
    }

    // The raw text of a string between its quotes.
    struct Token
    {
        const char *begin = nullptr;
        const char *end = nullptr;
        bool escaped = false;

        qsizetype size() const { return end - begin; }
    };

    // The raw text of the last string read for a field, with its value: the next record whose
    // field has the same raw text shares that value instead of holding a copy of its own.
    template <typename Value>
    struct Recent
    {
        const char *begin = nullptr;
        qsizetype size = -1;
        Value value;

        bool sameAs(const Token &token) const
        {
            return size == token.size() && std::memcmp(begin, token.begin, size_t(size)) == 0;
        }
        void keep(const Token &token, Value v)
        {
            begin = token.begin;
            size = token.size();
            value = std::move(v);
        }
    };

    // A number as the tree reader holds it: an integer when the text has no fraction or exponent
    // and fits into 64 bits, or when it is an integral double within 64 bits; a double otherwise.
    struct Number
    {
        bool integer = false;
        qint64 whole = 0;
        double real = 0;
    };

    // Skips a byte-order mark and white space before the value of the text.
    void start();
    // After the value of the text: only white space may follow.
    void finish();

    char peek() const { return m_p < m_end ? *m_p : '\0'; }
    void skipSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }
    // The walk goes no further: the grammar is broken, or the tree reader decides.
    bool stopped() const { return m_broken || m_unusual; }
    // A record does not decode; the walk goes on.
    void fail() { m_failed = true; }
    // A value of a type the record does not take: a fault, and the value is skipped.
    void unexpected()
    {
        m_failed = true;
        skipValue();
    }
    // Consumes `word` ("true", "false" or "null"), which the value begins with.
    bool literal(QByteArrayView word)
    {
        if (m_end - m_p < word.size() || std::memcmp(m_p, word.data(), size_t(word.size())) != 0) {
            m_broken = true;
            return false;
        }
        m_p += word.size();
        return true;
    }

    // Reads an object at its '{': `member(name)` for each member, at its value.
    template <typename Member>
    void readObject(Member member);
    // Reads an array at its '[': `element()` for each element.
    template <typename Element>
    void readArray(Element element);
    // Reads an array of records at its '[': `element()` for each object, a fault for anything
    // else.
    template <typename Element>
    void readRecords(Element element)
    {
        readArray([&] {
            if (peek() == '{')
                element();
            else
                unexpected();
        });
    }
    // Reads the object of a member's value with `read()`; null counts as absent, a value of
    // another type is a fault. Returns whether an object was read.
    template <typename Read>
    bool objectValue(Read read)
    {
        switch (peek()) {
        case '{': read(); return true;
        case 'n': literal("null"); return false;
        default: unexpected(); return false;
        }
    }

    // The string at its opening quote; a token at the end of the text when the text is broken.
    Token readToken();
    // The name of a member at its opening quote, decoded.
    QByteArrayView readName();
    // The text of a string read.
    QString text(const Token &token);
    std::optional<Number> readNumber();
    void skipValue();

    // Readers of a member's value as a record reads it: null counts as absent, a value of
    // another type is a fault (and is skipped). Each returns whether a value was read.
    bool stringValue(QString &out, Recent<QString> *recent = nullptr);
    bool boolValue(bool &out);
    bool integerValue(qint64 &out);
    bool doubleValue(double &out);
    // The number of a member's value, or nothing for null and for a value of another type.
    std::optional<Number> numberValue();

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
    // Reads the object of a record at its '{': `member(index)` at the value of each member named
    // `names[index]`; the values of other members are skipped.
    template <std::size_t N, typename Member>
    void readMembers(const QByteArrayView (&names)[N], Member member)
    {
        quint32 seen = 0;
        readObject([&](QByteArrayView name) {
            const int index = indexOf(name, names);
            if (index < 0 || !firstTime(seen, index)) {
                skipValue();
                return;
            }
            member(index);
        });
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

private:
    bool enter()
    {
        if (++m_depth > depthLimit)
            m_unusual = true;
        return !m_unusual;
    }
    void leave() { --m_depth; }
    // The members of an object or the elements of an array, at its opening bracket, up to
    // `close`: `item()` reads each.
    template <typename Item>
    void readList(char close, Item item);
    const char *stringEnd(const char *from, bool *escaped);
    static void unescape(const Token &token, std::string &out);

    static constexpr int depthLimit = 512;
    int m_depth = 0;
    bool m_failed = false;
    bool m_unusual = false;
    bool m_broken = false;
    const bool m_skippedMarkUnusual;
    std::string m_name;   // a name with escapes, decoded
    std::string m_buffer; // a string with escapes, decoded
};

template <typename Item>
void JsonRecordReader::readList(char close, Item item)
{
    ++m_p; // '{' or '['
    if (!enter())
        return;
    skipSpace();
    if (peek() == close) {
        ++m_p;
        leave();
        return;
    }
    for (;;) {
        item();
        if (stopped())
            return;
        skipSpace();
        const char next = peek();
        if (next == ',') {
            ++m_p;
            skipSpace();
            continue;
        }
        if (next != close) {
            m_broken = true;
            return;
        }
        ++m_p;
        break;
    }
    leave();
}

template <typename Member>
void JsonRecordReader::readObject(Member member)
{
    readList('}', [&] {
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
    });
}

template <typename Element>
void JsonRecordReader::readArray(Element element)
{
    readList(']', element);
}
