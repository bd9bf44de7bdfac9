// Same-run baselines of the benchmark programs: the mean time of one call,
// averaged over enough calls to take about 20 ms.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

namespace vubench {

template <typename Call>
double secondsPerCall(Call&& call) {
    using Clock = std::chrono::steady_clock;
    // The clock is read once per batch, not once per call: a clock read takes
    // about as long as the shortest calls timed here and would pull their
    // ratios towards one. Batches double until one takes a microsecond.
    int64_t calls = 0;
    int64_t batch = 1;
    const auto start = Clock::now();
    auto now = start;
    auto batchStart = start;
    do {
        for (int64_t i = 0; i < batch; ++i) call();
        calls += batch;
        now = Clock::now();
        if (batch < (int64_t{1} << 20) && now - batchStart < std::chrono::microseconds(1)) batch *= 2;
        batchStart = now;
    } while (now - start < std::chrono::milliseconds(20));
    return std::chrono::duration<double>(now - start).count() / static_cast<double>(calls);
}

// The shortest time per call of a baseline and a measured call, over rounds
// taken in turn, so that both see the same machine load: {baseline, measured}.
template <typename Baseline, typename Measured>
std::pair<double, double> secondsPerCallInTurn(Baseline&& baseline, Measured&& measured) {
    double perBaseline = 0.0, perMeasured = 0.0;
    for (int round = 0; round < 5; ++round) {
        const double b = secondsPerCall(baseline);
        const double m = secondsPerCall(measured);
        perBaseline = round == 0 ? b : std::min(perBaseline, b);
        perMeasured = round == 0 ? m : std::min(perMeasured, m);
    }
    return {perBaseline, perMeasured};
}

// The median time per call of each of several calls over `rounds` rounds,
// each round timing every call in turn, so that all see the same machine load.
template <typename... Calls>
std::array<double, sizeof...(Calls)> medianSecondsPerCallInTurn(int rounds, Calls&&... calls) {
    std::array<std::vector<double>, sizeof...(Calls)> seconds;
    for (int round = 0; round < rounds; ++round) {
        std::size_t i = 0;
        ((seconds[i++].push_back(secondsPerCall(calls))), ...);
    }
    std::array<double, sizeof...(Calls)> medians{};
    for (std::size_t i = 0; i < seconds.size(); ++i) {
        std::vector<double>& s = seconds[i];
        std::sort(s.begin(), s.end());
        const std::size_t h = s.size() / 2;
        medians[i] = s.size() % 2 == 1 ? s[h] : 0.5 * (s[h - 1] + s[h]);
    }
    return medians;
}

}  // namespace vubench
