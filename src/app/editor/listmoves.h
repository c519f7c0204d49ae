#pragma once

#include <QList>
#include <QSet>
#include <algorithm>

// Reordering a list by a drag: the moved elements keep their relative order and end up just
// before the element that stood at the destination, or at the end.
namespace ListMoves {

// Moves the elements at `sources` (positions before the move; repeats and positions outside
// the list are ignored) to just before the element at `destination` (0 to the length).
template <typename T>
QList<T> move(const QList<T> &list, const QList<int> &sources, int destination)
{
    QSet<int> moving;
    for (const int source : sources) {
        if (source >= 0 && source < list.size())
            moving.insert(source);
    }
    destination = std::clamp<int>(destination, 0, int(list.size()));
    QList<T> before, moved, after;
    for (int i = 0; i < list.size(); ++i) {
        if (moving.contains(i))
            moved.append(list.at(i));
        else if (i < destination)
            before.append(list.at(i));
        else
            after.append(list.at(i));
    }
    return before + moved + after;
}

// Moves within the part of `list` at the ascending positions `visible`: `sources` and
// `destination` count positions in that part; the moved part is written back into the same
// positions, so every other element keeps its position.
template <typename T>
QList<T> moveWithin(const QList<T> &list, const QList<qsizetype> &visible,
                    const QList<int> &sources, int destination)
{
    QList<T> part;
    for (const qsizetype index : visible)
        part.append(list.at(index));
    const QList<T> reordered = move(part, sources, destination);
    QList<T> result = list;
    for (qsizetype k = 0; k < visible.size(); ++k)
        result[visible.at(k)] = reordered.at(k);
    return result;
}

} // namespace ListMoves
