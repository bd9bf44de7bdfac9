// Same-run baselines of the benchmark programs: the mean time of one call,
// averaged over enough calls to take about 20 ms.
#pragma once

#include <chrono>
#include <cstdint>

namespace vubench {

template <typename Call>
double secondsPerCall(Call&& call) {
    using Clock = std::chrono::steady_clock;
    int64_t calls = 0;
    const auto start = Clock::now();
    auto now = start;
    do {
        call();
        ++calls;
        now = Clock::now();
    } while (now - start < std::chrono::milliseconds(20));
    return std::chrono::duration<double>(now - start).count() / static_cast<double>(calls);
}

}  // namespace vubench
