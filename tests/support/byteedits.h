#pragma once

// Texts one edit away from a text, for decoders that must agree with a reference over every
// small fault.

#include <QByteArray>
#include <QList>

namespace ByteEdits {

enum class Cut { No, Yes };

// The texts one edit away from `text` at byte `at`: the byte left out, (with Cut::Yes) the text
// cut off there, and the byte replaced by each of `replacements` other than itself.
inline QList<QByteArray> at(const QByteArray &text, qsizetype at, const QByteArray &replacements,
                            Cut cut = Cut::No)
{
    QList<QByteArray> edits = {QByteArray(text).remove(at, 1)};
    if (cut == Cut::Yes)
        edits.append(text.first(at));
    for (const char c : replacements) {
        if (c != text[at])
            edits.append(QByteArray(text).replace(at, 1, QByteArray(1, c)));
    }
    return edits;
}

} // namespace ByteEdits
