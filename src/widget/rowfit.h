#pragma once

#include <QList>

// How a line of parts shares its width, the way a horizontal stack gives room to its children:
// parts of a higher priority are served first; within one priority the narrowest part first,
// each offered an equal share of what is still free and taking no more than its natural width.
// A part that gets less than its natural width is shown shortened.
namespace RowFit {

struct Part
{
    qreal natural = 0; // the width the part takes unshortened
    int priority = 0;  // higher is served first
};

// The width of each part, in the order given; `available` is the line's width less its
// spacing. No width is negative, and together they never exceed `available` (unless it is
// negative, when every part gets 0).
QList<qreal> widths(const QList<Part> &parts, qreal available);

} // namespace RowFit
