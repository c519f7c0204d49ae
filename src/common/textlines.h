#pragma once

#include <QString>
#include <QStringList>

// Splitting text into lines at every line-break character that the stored files and entry
// texts may hold: LF, VT, FF, CR (also as CR LF), NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR.
namespace TextLines {

bool isLineBreak(char32_t c);

// The pieces of `text` between line breaks, in order, without the empty ones.
QStringList nonEmpty(const QString &text);

// `text` without horizontal white space (tabs and the Unicode space separators, blanks
// included) at either end.
QString trimmedHorizontally(const QString &text);

} // namespace TextLines
