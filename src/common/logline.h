#pragma once

#include <QString>

namespace LogLine {

// `text` with every control character escaped, so that it reads as one line and cannot pass for
// the start of another: "\n", "\r" and "\t" for those three, "\xHH" for the other control
// characters of C0 and C1 and for DEL, "\u2028" and "\u2029" for the Unicode line and paragraph
// separators, and "\\" for a backslash, so that no escape can be faked.
QString oneLine(const QString &text);

} // namespace LogLine
