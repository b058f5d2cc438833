// Benchmark support: the monotonic clock, sleeps, and the median of a set of timings.
#ifndef BENCH_TIMING_H
#define BENCH_TIMING_H

#include <time.h>

#include <algorithm>
#include <vector>

// Seconds on the monotonic clock.
inline double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

inline void sleepFor(double seconds) {
    timespec t = {(time_t)seconds, (long)((seconds - (time_t)seconds) * 1e9)};
    nanosleep(&t, nullptr);
}

// 0 for an empty set.
inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

#endif
