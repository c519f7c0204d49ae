#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QStringView>
#include <QUuid>
#include <QVarLengthArray>
#include <functional>
#include <optional>

// A JSON writer with the exact output the store file and the widget feed need, which
// QJsonDocument cannot give: keys of every object in ascending order, "/" written as "\/",
// 64-bit integers exact, floating-point numbers in their shortest round-trip form.
namespace JsonWriter {

enum class Style { Compact, Pretty };

// Takes the next `size` bytes at `data` of a document; false when they could not be kept.
using Sink = std::function<bool(const char *data, qsizetype size)>;

// Returns the encoded text, or nothing when the value holds a number that JSON cannot
// represent (NaN or an infinity).
std::optional<QByteArray> write(const QJsonValue &value, Style style);

// Writes one document value by value straight into its bytes, without a tree in between, with
// exactly the output of write() for the same values: Pretty indents by two blanks and puts
// " : " after a key, Compact has no blank at all; strings are UTF-8 with '"', '\\', '/' and
// the control characters escaped (a lone surrogate becomes '?', as QString::toUtf8() has it).
// The caller gives the keys of each object in ascending order, as write() sorts them.
class Document
{
public:
    // `expectedSize`: the room to reserve at once (the size of the last such document).
    explicit Document(Style style, qsizetype expectedSize = 0);
    // Hands the bytes to `sink` in pieces as they are written, instead of keeping them: a piece
    // is handed over when the next token would not fit into `pieceSize` bytes (a token that
    // needs more room enlarges the room, and so the pieces after it). finish() hands over the
    // rest.
    Document(Style style, Sink sink, qsizetype pieceSize);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The key of the next value in the object open now.
    void key(QStringView name);
    void key(QLatin1StringView name);

    void string(QStringView text);
    // The id in its upper-case canonical text (8-4-4-4-12 hexadecimal digits), as a string.
    void uuid(const QUuid &id);
    void null();
    void boolean(bool value);
    void integer(qint64 value);
    // Integral values up to 2^53 without fraction or exponent, others in their shortest
    // round-trip form. A NaN or an infinity writes nothing and returns false.
    bool number(double value);

    // The bytes written; the document is empty afterwards. Not for a document with a sink.
    QByteArray take();

    // Hands the bytes not yet handed over to the sink; whether the sink took every piece. After
    // a piece the sink did not take, no further piece is handed over.
    bool finish();

private:
    void beforeValue();
    void close(char bracket);
    // Room for `bytes` more bytes; returns where they go. commit() ends the write there.
    char *room(qsizetype bytes)
    {
        if (m_out.size() - m_used < bytes) [[unlikely]]
            makeRoom(bytes);
        return m_data + m_used;
    }
    void commit(const char *end) { m_used = end - m_data; }
    void makeRoom(qsizetype bytes);
    void flush();
    void append(const char *text, qsizetype size);

    // Its size is the room there is; the first m_used bytes are written, starting at m_data.
    QByteArray m_out;
    char *m_data = nullptr;
    qsizetype m_used = 0;
    Sink m_sink;
    bool m_sinkFailed = false;
    Style m_style;
    // Per open array or object: whether nothing has been written into it yet.
    QVarLengthArray<bool, 8> m_empty;
    bool m_afterKey = false;
};

} // namespace JsonWriter
