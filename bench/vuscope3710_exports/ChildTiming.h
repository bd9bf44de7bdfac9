// The timing a child of a side-by-side benchmark reports, and its parse: the
// calling thread's processor time and the elapsed time of the calls timed
// (per call), or the reason it could not measure.
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace vubench {

struct ChildTiming {
    double cpu = 0.0;   // seconds of the calling thread's processor time per call
    double wall = 0.0;  // elapsed seconds per call
    std::string failure;

    std::string report() const {
        if (!failure.empty()) return "error " + failure;
        char line[64];
        std::snprintf(line, sizeof line, "%.9g %.9g", cpu, wall);
        return line;
    }
    static ChildTiming parse(const std::string& line) {
        ChildTiming t;
        if (line.rfind("error ", 0) == 0 || std::sscanf(line.c_str(), "%lf %lf", &t.cpu, &t.wall) != 2)
            t.failure = line;
        return t;
    }
};

// The calling thread's processor time in seconds.
inline double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Times calls of call (after warmUp untimed ones): per call. A call that
// returns a negative status ends the timing with failure set to what
// describe(status) says.
template <typename Call, typename Describe>
ChildTiming timeCalls(int warmUp, int calls, Call&& call, Describe&& describe) {
    ChildTiming t;
    for (int i = 0; i < warmUp; ++i) {
        if (const long status = call(); status < 0) {
            t.failure = describe(status);
            return t;
        }
    }
    const double cpuStart = threadSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) {
        if (const long status = call(); status < 0) {
            t.failure = describe(status);
            return t;
        }
    }
    t.cpu = (threadSeconds() - cpuStart) / calls;
    t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count() /
             calls;
    return t;
}

inline double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace vubench
