#pragma once

// Timing helpers of the benchmarks.

#include <QElapsedTimer>
#include <QList>
#include <algorithm>

namespace BenchTiming {

// The wall time of one run of `step`, in milliseconds.
template <typename Step>
double ms(Step &&step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return timer.nsecsElapsed() / 1e6;
}

// The middle one of the samples (the upper middle for an even count).
inline double median(QList<double> samples)
{
    if (samples.isEmpty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples.at(samples.size() / 2);
}

} // namespace BenchTiming
