#include "common/jsontree.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringDecoder>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace JsonTree {
namespace {

// An open object or array, with the name of the member whose value comes next.
struct Open
{
    bool object = false;
    QJsonObject members;
    QJsonArray elements;
    QString name;
    bool named = false; // `name` is read and waits for its value

    QJsonValue value() const { return object ? QJsonValue(members) : QJsonValue(elements); }
};

class Builder
{
public:
    explicit Builder(const QByteArray &text)
        : m_p(text.constData())
        , m_end(text.constData() + text.size())
    {
        if (text.startsWith("\xEF\xBB\xBF"))
            m_p += 3;
    }

    QJsonValue run();

private:
    void skipSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }
    QString string();
    QJsonValue number();
    int hex4();
    // Hands a finished value to the innermost open container; true when it was the document.
    bool place(const QJsonValue &value);

    const char *m_p;
    const char *m_end;
    std::vector<Open> m_open;
    QJsonValue m_document;
};

QJsonValue Builder::run()
{
    for (;;) {
        skipSpace();
        const char c = *m_p;
        bool done = false;
        if (c == '{' || c == '[') {
            ++m_p;
            m_open.push_back({});
            m_open.back().object = c == '{';
            continue;
        }
        if (c == '}' || c == ']') {
            ++m_p;
            const QJsonValue value = m_open.back().value();
            m_open.pop_back();
            done = place(value);
        } else if (c == ',') {
            ++m_p;
            continue;
        } else if (c == '"') {
            QString text = string();
            skipSpace();
            if (!m_open.empty() && m_open.back().object && !m_open.back().named) {
                ++m_p; // the colon
                m_open.back().name = std::move(text);
                m_open.back().named = true;
                continue;
            }
            done = place(QJsonValue(text));
        } else if (c == 't') {
            m_p += 4;
            done = place(QJsonValue(true));
        } else if (c == 'f') {
            m_p += 5;
            done = place(QJsonValue(false));
        } else if (c == 'n') {
            m_p += 4;
            done = place(QJsonValue(QJsonValue::Null));
        } else {
            done = place(number());
        }
        if (done)
            return m_document;
    }
}

bool Builder::place(const QJsonValue &value)
{
    if (m_open.empty()) {
        m_document = value;
        return true;
    }
    Open &open = m_open.back();
    if (open.object) {
        open.members.insert(open.name, value);
        open.named = false;
    } else {
        open.elements.append(value);
    }
    return false;
}

int Builder::hex4()
{
    int code = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = *m_p++;
        code = code * 16
               + (c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                         : c - 'A' + 10);
    }
    return code;
}

QString Builder::string()
{
    ++m_p; // the opening quote
    // U+FEFF at the start of a string is a character of the string, not a byte-order mark.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text;
    const char *run = m_p;
    const auto flush = [&] {
        if (m_p > run)
            text += utf8.decode(QByteArrayView(run, m_p - run));
    };
    for (;;) {
        const char c = *m_p;
        if (c == '"') {
            flush();
            ++m_p;
            return text;
        }
        if (c != '\\') {
            ++m_p;
            continue;
        }
        flush();
        ++m_p;
        const char escape = *m_p++;
        switch (escape) {
        case 'b': text += QLatin1Char('\b'); break;
        case 'f': text += QLatin1Char('\f'); break;
        case 'n': text += QLatin1Char('\n'); break;
        case 'r': text += QLatin1Char('\r'); break;
        case 't': text += QLatin1Char('\t'); break;
        case 'u': text += QChar(char16_t(hex4())); break;
        default: text += QLatin1Char(escape); break; // '"', '\\' or '/'
        }
        run = m_p;
    }
}

QJsonValue Builder::number()
{
    const char *start = m_p;
    bool integer = true;
    while (m_p < m_end) {
        const char c = *m_p;
        if (c == '.' || c == 'e' || c == 'E')
            integer = false;
        else if (!(c == '-' || c == '+' || (c >= '0' && c <= '9')))
            break;
        ++m_p;
    }
    const QByteArray token(start, m_p - start);
    if (integer) {
        bool fits = false;
        const qlonglong value = token.toLongLong(&fits);
        if (fits)
            return QJsonValue(qint64(value));
    }
    // strtod gives an infinity of the right sign beyond the range and zero below it; in the C
    // locale, whatever the program's locale says about decimal points.
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const double value = ::strtod_l(token.constData(), nullptr, c);
    // As QJsonDocument does: an integer just below the 64-bit range rounds to its lowest value.
    if (integer && value >= -9223372036854775808.0 && value < 9223372036854775808.0)
        return QJsonValue(qint64(value));
    return QJsonValue(value);
}

} // namespace

QJsonValue build(const QByteArray &text)
{
    return Builder(text).run();
}

} // namespace JsonTree
