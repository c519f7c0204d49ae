#include "widget/textfit.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace TextFit {

namespace {

const QString ellipsis = QStringLiteral("…");

// A few characters more than kept are looked at, so that a boundary is found near the cut.
constexpr qsizetype slack = 32;

// The position of the last character boundary at or before `position` in `text`.
qsizetype boundaryBefore(QStringView text, qsizetype position)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    if (!finder.isAtBoundary())
        finder.toPreviousBoundary();
    return std::max<qsizetype>(0, finder.position());
}

// The position of the first character boundary at or after `position` in `text`.
qsizetype boundaryAfter(QStringView text, qsizetype position)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    if (!finder.isAtBoundary())
        finder.toNextBoundary();
    return finder.position() < 0 ? text.size() : finder.position();
}

// The longest start of `part` (cut at character boundaries) that fits `width` with the
// ellipsis after it, or the longest end with the ellipsis before it; for a part that fits
// whole but stands for a longer text.
QString cutWithEllipsis(const QFontMetricsF &metrics, const QString &part, qreal width,
                        Qt::TextElideMode mode)
{
    const qreal room = width - metrics.horizontalAdvance(ellipsis);
    if (room < 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, part);
    QList<qsizetype> boundaries;
    for (qsizetype at = 0; at >= 0; at = finder.toNextBoundary())
        boundaries.append(at);
    const auto piece = [&](qsizetype count) {
        return mode == Qt::ElideLeft ? part.right(count) : part.left(count);
    };
    // The number of characters kept, from the ends of the part: boundaries seen from the side
    // that is kept.
    QList<qsizetype> counts;
    for (const qsizetype at : boundaries)
        counts.append(mode == Qt::ElideLeft ? part.size() - at : at);
    std::sort(counts.begin(), counts.end());
    // Binary search for the most characters that fit.
    qsizetype low = 0;
    qsizetype high = counts.size() - 1;
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(piece(counts[middle])) <= room)
            low = middle;
        else
            high = middle - 1;
    }
    const QString kept = piece(counts.value(low));
    return mode == Qt::ElideLeft ? ellipsis + kept : kept + ellipsis;
}

} // namespace

QString head(const QString &text)
{
    if (text.size() <= window)
        return text;
    const QStringView view = QStringView(text).left(window + slack);
    return text.left(boundaryBefore(view, window));
}

QString tail(const QString &text)
{
    if (text.size() <= window)
        return text;
    const QStringView view = QStringView(text).right(window + slack);
    return view.mid(boundaryAfter(view, slack)).toString();
}

qreal width(const QFontMetricsF &metrics, const QString &text)
{
    return metrics.horizontalAdvance(head(text));
}

QString elided(const QFontMetricsF &metrics, const QString &text, qreal width,
               Qt::TextElideMode mode)
{
    const bool cut = text.size() > window;
    const QString part = !cut ? text : mode == Qt::ElideLeft ? tail(text) : head(text);
    if (!cut && metrics.horizontalAdvance(part) <= width)
        return part;
    QString shortened = metrics.elidedText(part, mode, width);
    if (cut && shortened == part)
        shortened = cutWithEllipsis(metrics, part, width, mode);
    // Qt gives the ellipsis alone even when it is wider than the room.
    if (shortened == ellipsis && metrics.horizontalAdvance(shortened) > width)
        return {};
    return shortened;
}

QString compacted(const QString &text)
{
    // Exactly what head() and tail() look at, so they find the same boundaries.
    const qsizetype kept = window + slack;
    if (text.size() <= 2 * kept)
        return text;
    return text.left(kept) + text.right(kept);
}

bool isRightToLeft(const QString &text)
{
    return QStringView(text).left(window).isRightToLeft();
}

QString bounded(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    const QStringView view = QStringView(text).left(limit + slack);
    return text.left(boundaryBefore(view, limit)) + ellipsis;
}

} // namespace TextFit
