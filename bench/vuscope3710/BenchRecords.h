// Records for the measurement library's benchmarks: seeded noise, and a
// record loaded into a library's samples.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "measurements/measArray.h"

namespace benchrecords {

// n samples of uniform noise within ±amplitude.
inline std::vector<double> noise(uint32_t n, uint64_t seed = 58, double amplitude = 1.0) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> value(-amplitude, amplitude);
    std::vector<double> x(n);
    for (double& v : x) v = value(random);
    return x;
}

// x into samples, 1 µs apart from 0.
inline void load(measArray& samples, const std::vector<double>& x) {
    const auto n = static_cast<uint32_t>(x.size());
    samples.allocate(n);
    std::memcpy(samples.data, x.data(), n * sizeof(double));
    samples.count = n;
    samples.firstX = 0;
    samples.increment = 1e-6;
}

}  // namespace benchrecords
