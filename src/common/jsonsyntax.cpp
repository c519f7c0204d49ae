#include "common/jsonsyntax.h"

#include <algorithm>
#include <vector>

namespace JsonSyntax {
namespace {

class Checker
{
public:
    explicit Checker(const QByteArray &text, Findings *findings)
        : m_findings(findings)
        , m_begin(reinterpret_cast<const unsigned char *>(text.constData()))
        , m_p(m_begin)
        , m_end(m_begin + text.size())
    {
    }

    bool run();
    QString error() const
    {
        return QString::fromLatin1(m_fault) + QStringLiteral(" at offset ")
               + QString::number(m_faultAt - m_begin);
    }

private:
    bool fail(const char *why)
    {
        if (!m_fault) {
            m_fault = why;
            m_faultAt = m_p;
        }
        return false;
    }
    void skipSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }
    bool at(unsigned char c) const { return m_p < m_end && *m_p == c; }
    bool isDigit() const { return m_p < m_end && *m_p >= '0' && *m_p <= '9'; }
    void skipDigits()
    {
        while (isDigit())
            ++m_p;
    }

    bool value();
    bool literal(const char *word);
    bool number();
    bool string();
    bool escape();
    bool utf8Sequence();

    Findings *m_findings;
    const unsigned char *m_begin;
    const unsigned char *m_p;
    const unsigned char *m_end;
    const char *m_fault = nullptr;
    const unsigned char *m_faultAt = nullptr;
    // The open containers, innermost last: '{' or '['.
    std::vector<unsigned char> m_open;
};

bool Checker::run()
{
    static const unsigned char bom[] = {0xEF, 0xBB, 0xBF};
    if (m_end - m_p >= 3 && std::equal(bom, bom + 3, m_p))
        m_p += 3;
    enum class Next { Value, Name, AfterValue };
    Next next = Next::Value;
    for (;;) {
        skipSpace();
        switch (next) {
        case Next::Value:
            if (at('{') || at('[')) {
                const unsigned char open = *m_p++;
                skipSpace();
                if (at(open == '{' ? '}' : ']')) {
                    ++m_p;
                    next = Next::AfterValue;
                } else {
                    m_open.push_back(open);
                    next = open == '{' ? Next::Name : Next::Value;
                }
                break;
            }
            if (!value())
                return false;
            next = Next::AfterValue;
            break;
        case Next::Name:
            if (!at('"'))
                return fail("expected a name");
            if (!string())
                return false;
            skipSpace();
            if (!at(':'))
                return fail("expected a colon");
            ++m_p;
            next = Next::Value;
            break;
        case Next::AfterValue:
            if (m_open.empty()) {
                if (m_p != m_end)
                    return fail("text after the value");
                return true;
            }
            if (at(',')) {
                ++m_p;
                next = m_open.back() == '{' ? Next::Name : Next::Value;
            } else if (at(m_open.back() == '{' ? '}' : ']')) {
                ++m_p;
                m_open.pop_back();
            } else {
                return fail(m_open.back() == '{' ? "expected a comma or a closing brace"
                                                 : "expected a comma or a closing bracket");
            }
            break;
        }
    }
}

// A value that is not an object or array.
bool Checker::value()
{
    if (m_p == m_end)
        return fail("unexpected end");
    switch (*m_p) {
    case '"': return string();
    case 't': return literal("true");
    case 'f': return literal("false");
    case 'n': return literal("null");
    default: return number();
    }
}

bool Checker::literal(const char *word)
{
    for (const char *c = word; *c; ++c, ++m_p) {
        if (!at(static_cast<unsigned char>(*c)))
            return fail("unknown literal");
    }
    return true;
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool Checker::number()
{
    if (at('-'))
        ++m_p;
    if (at('0')) {
        ++m_p;
        if (isDigit())
            return fail("leading zero in a number");
    } else if (isDigit()) {
        skipDigits();
    } else {
        return fail(m_p == m_end ? "unexpected end" : "unexpected character");
    }
    if (at('.')) {
        ++m_p;
        if (!isDigit())
            return fail("no digit after the decimal point");
        skipDigits();
    }
    if (at('e') || at('E')) {
        ++m_p;
        if (at('+') || at('-'))
            ++m_p;
        if (!isDigit())
            return fail("no digit in the exponent");
        skipDigits();
    }
    return true;
}

bool Checker::string()
{
    ++m_p; // the opening quote
    if (m_findings && m_end - m_p >= 3 && m_p[0] == 0xEF && m_p[1] == 0xBB && m_p[2] == 0xBF)
        m_findings->stringStartsWithMark = true;
    while (m_p < m_end) {
        const unsigned char c = *m_p;
        if (c == '"') {
            ++m_p;
            return true;
        }
        if (c == '\\') {
            if (!escape())
                return false;
        } else if (c < 0x20) {
            return fail("control character in a string");
        } else if (c < 0x80) {
            ++m_p;
        } else if (!utf8Sequence()) {
            return false;
        }
    }
    return fail("unterminated string");
}

// The four hexadecimal digits of a \u escape, or -1 (and `p` stays).
int hex4(const unsigned char *&p, const unsigned char *end)
{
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
}

} // namespace

const char *escapeFault(const unsigned char *&p, const unsigned char *end)
{
    ++p; // the backslash
    if (p == end)
        return "unterminated string";
    switch (*p) {
    case '"':
    case '\\':
    case '/':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't': ++p; return nullptr;
    case 'u': break;
    default: return "unknown escape";
    }
    ++p;
    const int code = hex4(p, end);
    if (code < 0)
        return "\\u without four hexadecimal digits";
    if (code >= 0xDC00 && code <= 0xDFFF)
        return "low surrogate without a high one";
    if (code >= 0xD800 && code <= 0xDBFF) {
        if (end - p < 2 || p[0] != '\\' || p[1] != 'u')
            return "high surrogate without a low one";
        p += 2;
        const int low = hex4(p, end);
        if (low < 0xDC00 || low > 0xDFFF)
            return "high surrogate without a low one";
    }
    return nullptr;
}

bool utf8Sequence(const unsigned char *&p, const unsigned char *end)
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

namespace {

bool Checker::escape()
{
    const char *fault = escapeFault(m_p, m_end);
    return fault ? fail(fault) : true;
}

bool Checker::utf8Sequence()
{
    return JsonSyntax::utf8Sequence(m_p, m_end) ? true : fail("invalid UTF-8");
}

} // namespace

bool check(const QByteArray &text, QString *error, Findings *findings)
{
    Checker checker(text, findings);
    if (checker.run())
        return true;
    if (error)
        *error = checker.error();
    return false;
}

} // namespace JsonSyntax
