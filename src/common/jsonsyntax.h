#pragma once

#include <QByteArray>
#include <QString>

// The grammar of RFC 8259 checked byte by byte, for the texts QJsonDocument would accept although
// they are not JSON (raw control characters in strings, unknown escapes, ".5", "1.", lone
// surrogate escapes). One pass, no allocation beyond a stack of open brackets.
namespace JsonSyntax {

// What the check noticed in a valid text beyond its validity.
struct Findings
{
    // A string (a value or a name) begins with the raw character U+FEFF, which QJsonDocument
    // would drop.
    bool stringStartsWithMark = false;
};

// Whether `text` is exactly one JSON value in well-formed UTF-8, with white space only around
// tokens and nothing after the value. A leading UTF-8 byte-order mark of the whole text is
// ignored, as the RFC allows; one at the start of a string is a character of the string. On
// failure `error` (when given) names the fault and its byte offset.
bool check(const QByteArray &text, QString *error = nullptr, Findings *findings = nullptr);

// Pieces of the check for a reader that checks the grammar on a walk of its own. Each starts at
// the first byte of its piece and moves `p` past it when it is valid.
// One escape, at its backslash: nothing when valid, else what is wrong (`p` stays where the
// fault is seen).
const char *escapeFault(const unsigned char *&p, const unsigned char *end);
// One multi-byte UTF-8 sequence, at its lead byte, well-formed as Unicode defines it: no overlong
// forms, no encoded surrogates, nothing above U+10FFFF.
bool utf8Sequence(const unsigned char *&p, const unsigned char *end);

} // namespace JsonSyntax
