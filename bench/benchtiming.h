#pragma once

// Timing helpers of the benchmarks.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QTimer>
#include <algorithm>
#include <sys/resource.h>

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

// User and system CPU time of this process so far, in milliseconds.
inline double cpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1000 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The CPU time per minute this process spends in its event loop for `seconds`.
inline double idleCpuPerMinute(int seconds)
{
    const double before = cpuMilliseconds();
    QTimer::singleShot(seconds * 1000, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    return (cpuMilliseconds() - before) * 60.0 / seconds;
}

} // namespace BenchTiming
