#pragma once

#include <QFontMetricsF>
#include <QString>

// Measuring and shortening texts of one line, whatever their length. A line of the widget is at
// most a few hundred points wide, so only the part of a text that a line could ever show is
// laid out: its first `window` characters (its last ones where the beginning gives way). Names
// of millions of characters cost no more than names that just fill a line.
namespace TextFit {

// The most characters of a text that are laid out.
inline constexpr qsizetype window = 4096;

// The first characters of `text`, at most `window`, ending at a character boundary (a base
// character stays with its marks, a surrogate pair together); the whole text when it is short.
QString head(const QString &text);
// The last characters of `text`, at most `window`, beginning at a character boundary.
QString tail(const QString &text);

// The width of `text` on one line. For a text longer than `window` it is the width of its head,
// which no line has room for.
qreal width(const QFontMetricsF &metrics, const QString &text);

// `text` shortened with an ellipsis to `width`: at its end (Qt::ElideRight) or its beginning
// (Qt::ElideLeft); the text itself when it fits; empty when not even the ellipsis fits. A text
// longer than `window` is always shown shortened, since more of it is left out than a line
// shows.
QString elided(const QFontMetricsF &metrics, const QString &text, qreal width,
               Qt::TextElideMode mode = Qt::ElideRight);

// Whether `text` reads from right to left: its first letter of a strong direction (looked for
// in its head) is one of a right-to-left script.
bool isRightToLeft(const QString &text);

// `text` as every function here sees it, held in less memory: of a text much longer than
// `window` only the characters these functions look at are kept, at its beginning and at its
// end (so it stays longer than `window`); shorter texts are returned as they are.
QString compacted(const QString &text);

// `text` for a tooltip or a screen reader: whole up to `limit` characters, else its first
// characters (at a character boundary) followed by an ellipsis.
QString bounded(const QString &text, qsizetype limit = 1000);

} // namespace TextFit
