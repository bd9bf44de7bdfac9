#include "IirResponse.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "PowerOfTwo.h"
#include "ScratchArray.h"

namespace measMath {

bool IirChain::reserve(long capacity) noexcept {
    sections.reset(new (std::nothrow) IirSection[static_cast<std::size_t>(std::max(capacity, 1L))]);
    count = 0;
    gain = 1.0;
    return sections != nullptr;
}

void IirChain::add(long width, const double (&b)[5], const double (&c)[5]) noexcept {
    IirSection& s = sections[count++];
    s.width = width;
    std::copy_n(b, 5, s.b);
    std::copy_n(c, 5, s.c);
}

namespace {

// The state is looked at every kCheckEvery samples: below 2^-kLow it is
// brought back near 1; below 2^-1200 at its true scale it can no longer
// reach a double through any of the chain's sums, and the response rests
// until the next sample beyond the range.
constexpr long kCheckEvery = 32;
constexpr int kLow = 64;
constexpr int kVanished = -1200;

}  // namespace

long addExtremeResponse(const IirChain& chain, const double* x, long n, double* y) noexcept {
    // Each section's last inputs then its last outputs, newest first:
    // 2 · width values per section.
    long stateCount = 0;
    for (long j = 0; j < chain.count; ++j) stateCount += 2 * chain.sections[j].width;
    ScratchArray stateArray(std::max(stateCount, 1L));
    if (!stateArray.ok()) return kAllocationFailed;
    double* state = stateArray.get();
    bool active = false;
    int exponent = 0;  // the state's values are state[k] · 2^exponent
    const auto rescale = [&](int by) {
        for (long k = 0; k < stateCount; ++k) state[k] = scaleByPowerOfTwo(state[k], by);
        exponent -= by;
    };
    long sinceCheck = 0;
    for (long i = 0; i < n; ++i) {
        double v = 0.0;
        if (beyondPlainRange(x[i])) {
            const int e = binaryExponent(x[i]);
            if (!active) {
                std::fill_n(state, stateCount, 0.0);
                exponent = e;
                active = true;
                sinceCheck = 0;
            } else if (e > exponent) {
                rescale(exponent - e);
            }
            v = scaleByPowerOfTwo(x[i], -exponent);
        } else if (!active) {
            continue;
        }
        double* s = state;
        for (long j = 0; j < chain.count; ++j) {
            const IirSection& section = chain.sections[j];
            const long w = section.width;
            double* xh = s;
            double* yh = s + w;
            double out = section.b[0] * v;
            for (long t = 0; t < w; ++t) out += section.b[t + 1] * xh[t] + section.c[t + 1] * yh[t];
            for (long t = w - 1; t > 0; --t) {
                xh[t] = xh[t - 1];
                yh[t] = yh[t - 1];
            }
            xh[0] = v;
            yh[0] = out;
            v = out;
            s += 2 * w;
        }
        v *= chain.gain;
        if (v != 0.0) y[i] += std::ldexp(v, exponent);
        if (++sinceCheck < kCheckEvery) continue;
        sinceCheck = 0;
        double largest = 0.0;
        for (long k = 0; k < stateCount; ++k) largest = std::max(largest, std::fabs(state[k]));
        if (!(largest > 0.0)) {
            active = false;
            continue;
        }
        // A state that is no longer finite (a response beyond every double)
        // stays as it is: its values are ±inf or NaN from here on, as the
        // plain filter's would be.
        if (!std::isfinite(largest)) continue;
        const int e = binaryExponent(largest);
        if (e + exponent < kVanished)
            active = false;
        else if (e < -kLow)
            rescale(-e);
    }
    return kSuccess;
}

}  // namespace measMath
