#include "widget/rowfit.h"

#include <algorithm>
#include <numeric>

namespace RowFit {

QList<qreal> widths(const QList<Part> &parts, qreal available)
{
    QList<qreal> result(parts.size(), 0);
    QList<int> order(parts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (parts[a].priority != parts[b].priority)
            return parts[a].priority > parts[b].priority;
        return parts[a].natural < parts[b].natural;
    });
    qreal free = std::max<qreal>(0, available);
    for (int i = 0; i < order.size();) {
        // One priority at a time: its parts share what is free, the narrowest first.
        int end = i;
        while (end < order.size() && parts[order[end]].priority == parts[order[i]].priority)
            ++end;
        for (int j = i; j < end; ++j) {
            const qreal share = free / (end - j);
            const qreal width = std::clamp<qreal>(parts[order[j]].natural, 0, share);
            result[order[j]] = width;
            free -= width;
        }
        i = end;
    }
    return result;
}

} // namespace RowFit
