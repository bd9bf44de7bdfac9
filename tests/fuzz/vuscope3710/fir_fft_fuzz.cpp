// Differential fuzz target of the long filters' convolution: records and
// taps built from the input (noise at any power of two, runs of the largest
// double, of infinities, NaN, zeros, subnormal and alternating values; taps
// at any power of two, some of them 0), convolved by FFT blocks whatever the
// lengths, and every output compared with the direct sum in long double
// within the bounds the convolution promises (DirectSumCheck). Records hold
// 64 to 1,500 samples and filters 2 to 129 taps: several blocks, and each
// input checked in about a millisecond.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "measurements/FftConvolution.h"
#include "vuscope3710/measurements/DirectSumCheck.h"

namespace {

// 2^e for e from the byte: -1100 to 1100 (beyond the range of doubles at both ends).
double power(uint8_t byte) {
    return std::ldexp(1.0, (static_cast<int>(byte) - 128) * 1100 / 128);
}

std::vector<double> noise(long n, uint64_t seed, double scale) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<double> v(static_cast<std::size_t>(n));
    for (double& x : v) x = value(random) * scale;
    return v;
}

// A run of `length` samples from `at` on, of a kind and a scale.
void addRun(std::vector<double>& x, long at, long length, uint8_t kind, uint8_t scale, uint64_t seed) {
    const long end = std::min(at + length, static_cast<long>(x.size()));
    const std::vector<double> values = noise(end - at > 0 ? end - at : 0, seed, power(scale));
    for (long i = at; i < end; ++i) {
        double& v = x[static_cast<std::size_t>(i)];
        switch (kind % 8) {
            case 0: v = (kind & 8) ? -DBL_MAX : DBL_MAX; break;
            case 1: v = values[static_cast<std::size_t>(i - at)]; break;
            case 2: v = (kind & 8) ? -HUGE_VAL : HUGE_VAL; break;
            case 3: v = std::nan(""); break;
            case 4: v = 0.0; break;
            case 5: v = DBL_TRUE_MIN * static_cast<double>(1 + (kind >> 3)); break;
            case 6: v = (i % 2 == 0) ? power(scale) : DBL_MAX; break;
            default: v = power(scale) * ((i % 2 == 0) ? 1.0 : -1.0); break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vufuzz::Input in(data, size);
    const long nh = 2 + static_cast<long>(in.byte() % 128);
    const long nx = 64 + static_cast<long>(in.bytes(2) % 1437);
    const uint64_t seed = in.bytes(2);
    // Taps: noise at a power of two (at most 2^1023: the taps are finite),
    // every zeroEvery-th one 0.
    std::vector<double> h = noise(nh, seed, std::min(power(in.byte()), 0x1p1023));
    const long zeroEvery = in.byte();
    if (zeroEvery > 1)
        for (long j = 0; j < nh; j += zeroEvery) h[static_cast<std::size_t>(j)] = 0.0;
    std::vector<double> x = noise(nx, seed + 1, power(in.byte()));
    for (int run = 0; run < 16 && !in.empty(); ++run) {
        const long at = static_cast<long>(in.bytes(2) % static_cast<uint64_t>(nx));
        const long units = in.byte();
        const long length = 1 + units * (1 + static_cast<long>(in.byte() % 8));
        const uint8_t kind = in.byte();
        addRun(x, at, length, kind, in.byte(), seed + 2 + static_cast<uint64_t>(run));
    }
    std::vector<double> y(static_cast<std::size_t>(nx + nh - 1));
    if (measMath::fftConvolve(x.data(), nx, h.data(), nh, y.data()) != measMath::kSuccess) std::abort();
    const convolutioncheck::DirectSumCheck check(x.data(), nx, h.data(), nh);
    for (long k = 0; k < nx + nh - 1; ++k) {
        if (const std::string why = check.mismatch(k, y[static_cast<std::size_t>(k)]); !why.empty()) {
            std::fprintf(stderr, "%ld samples, %ld taps: %s\n", nx, nh, why.c_str());
            std::abort();
        }
    }
    return 0;
}
