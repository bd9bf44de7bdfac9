/*
 * Designs and runs a chain of second- or fourth-order IIR sections held in one heap block.
 * newCascade sizes and zeroes the block, designBessel fills its coefficients, and cascadeFilter
 * then sends each sample through the sections in turn, leaving its delay values in the record so
 * that the next block of samples continues seamlessly. cascadeChain copies the same coefficients
 * into an IirChain. The design does not touch the state, so a redesigned record goes on from its
 * old delay values unless resetPending is set.
 */
#include "IirCascade.h"

#include <cmath>
#include <cstdint>
#include <new>

#include "ArrayKernels.h"
#include "IirResponse.h"

namespace measMath {
namespace {

// The band substitution doubles the degree, so a prototype pole pair needs four delays there and
// two in a low- or high-pass.
long sectionWidth(long type) { return type == bandPass || type == bandStop ? 4 : 2; }

// Writes section j's coefficients (surplus ones stay as written: 0).
void setSection(iirCascade* c, long p, long j, const double (&a)[4], const double (&b)[5]) {
    // With p = 2, section 1 occupies a[2..3] and b[3..5]; the trailing entries of the arguments
    // are dropped.
    for (long i = 0; i < p; ++i) c->a[j * p + i] = a[i];
    for (long i = 0; i <= p; ++i) c->b[j * (p + 1) + i] = b[i];
}

}  // namespace

iirCascade* newCascade(long type, long order) noexcept {
    if (order <= 0 || type < 0 || type > bandStop) return nullptr;
    const long p = sectionWidth(type);
    const long sections = (order + 1) / 2;
    const long aCount = p * sections;
    const long bCount = (p + 1) * sections;
    const std::uint64_t doubles = static_cast<std::uint64_t>(bCount) + 2u * static_cast<std::uint64_t>(aCount);
    // Tested before allocating, so that the byte count of header plus arrays cannot exceed
    // PTRDIFF_MAX.
    if (doubles > (PTRDIFF_MAX - sizeof(iirCascade)) / sizeof(double)) return nullptr;
    void* block = ::operator new(sizeof(iirCascade) + doubles * sizeof(double), std::nothrow);
    if (block == nullptr) return nullptr;
    auto* c = new (block) iirCascade{};
    // The arrays follow the header in the order a, b, state. A low-pass of order 3 has p = 2 and 2
    // sections: a takes doubles 0 to 3, b 4 to 9 and state 10 to 13.
    auto* arrays = reinterpret_cast<double*>(c + 1);
    c->type = type;
    c->order = order;
    c->resetPending = 0;
    c->aCount = aCount;
    c->a = arrays;
    c->bCount = bCount;
    c->b = arrays + aCount;
    c->stateCount = aCount;
    c->state = arrays + aCount + bCount;
    zeroArray(arrays, static_cast<long>(doubles));
    return c;
}

long designBessel(iirCascade* c, double fs, double fLow, double fHigh) noexcept {
    if (c == nullptr) return kCascadeMismatch;
    const long type = c->type;
    const long order = c->order;
    if (order <= 0) return kOrderBelowOne;
    if (type == lowPass || type == highPass) fHigh = (fs / 2 + fLow) / 2;
    if (fLow <= 0 || fHigh <= 0 || fLow >= fHigh || fs <= 0) return kInvalidFrequencies;
    if (fHigh > fs / 2 || fLow > fs / 2) return kAboveNyquist;
    const long sections = (order + 1) / 2;
    // The arrays must hold the whole design before the first coefficient is written.
    if (type == lowPass || type == highPass) {
        if (c->aCount < 2 * sections || c->bCount < 3 * sections) return kCascadeMismatch;
    } else if (type == bandPass || type == bandStop) {
        if (c->aCount < 4 * sections || c->bCount < 5 * sections) return kCascadeMismatch;
    } else {
        return kSuccess;
    }
    const long p = sectionWidth(type);
    const double N = static_cast<double>(order);
    long j = 0;
    if (type == lowPass || type == highPass) {
        const double T = std::tan(kPi * fLow / fs);
        // An odd order has one real pole, which becomes section 0 with its second-order terms
        // zero. At fLow = fs/4, T is 1 and the low-pass is the mean of two neighbouring samples.
        if (order % 2 == 1) {
            const double a[4] = {-(1 - T) / (1 + T), 0.0};
            if (type == lowPass) {
                setSection(c, p, j++, a, {T / (1 + T), T / (1 + T), 0.0});
            } else {
                setSection(c, p, j++, a, {1 / (1 + T), -1 / (1 + T), 0.0});
            }
        }
        for (long k = 1; k <= order / 2; ++k) {
            // The pole pair is -A ± iw, with w in even steps of 2/N: N = 3 gives w = 2/3 and A =
            // 0.745 for its only pair.
            const double w = 1 - static_cast<double>(2 * k - 1) / N;
            const double A = std::sqrt(1 - w * w);
            const double D = 1 + 2 * A * T + T * T;
            const double a[4] = {(2 * T * T - 2) / D, (1 - 2 * A * T + T * T) / D};
            if (type == lowPass) {
                setSection(c, p, j++, a, {T * T / D, 2 * T * T / D, T * T / D});
            } else {
                setSection(c, p, j++, a, {1 / D, -2 / D, 1 / D});
            }
        }
        return kSuccess;
    }
    const double Th = std::tan(kPi * fHigh / fs);
    const double Tl = std::tan(kPi * fLow / fs);
    const double B = Th - Tl;
    const double P = Th * Tl;
    if (order % 2 == 1) {
        const double D = 1 + P + B;
        const double a[4] = {-2 * (1 - P) / D, (1 + P - B) / D, 0.0, 0.0};
        if (type == bandPass) {
            setSection(c, p, j++, a, {B / D, 0.0, -B / D, 0.0, 0.0});
        } else {
            setSection(c, p, j++, a, {(1 + P) / D, -2 * (1 - P) / D, (1 + P) / D, 0.0, 0.0});
        }
    }
    for (long k = 1; k <= order / 2; ++k) {
        const double w = 1 - static_cast<double>(2 * k - 1) / N;
        const double A = std::sqrt(1 - w * w);
        const double d = 2 * B * A;
        // E is the section's leading denominator coefficient; dividing by it makes that
        // coefficient 1, which is why a does not store it.
        const double E = (1 + P) * (1 + P) + B * B + d * (1 + P);
        const double a[4] = {(2 * P - 2) * (2 + 2 * P + d) / E,
                             (6 + 6 * P * P - 4 * P - 2 * B * B) / E,
                             (2 * P - 2) * (2 + 2 * P - d) / E,
                             ((1 + P) * (1 + P) + B * B - d * (1 + P)) / E};
        if (type == bandPass) {
            setSection(c, p, j++, a, {B * B / E, 0.0, -2 * B * B / E, 0.0, B * B / E});
        } else {
            const double edge = (1 + P) * (1 + P) / E;
            const double inner = -4 * (1 - P * P) / E;
            setSection(c, p, j++, a, {edge, inner, (6 + 6 * P * P - 4 * P) / E, inner, edge});
        }
    }
    return kSuccess;
}

long cascadeFilter(const double* x, long n, iirCascade* c, double* y) noexcept {
    if (c == nullptr || c->order <= 0) return kCascadeMismatch;
    const long sections = (c->order + 1) / 2;
    const long p = c->aCount / sections;
    if ((p != 2 && p != 4) || c->aCount != p * sections || c->bCount != (p + 1) * sections ||
        c->stateCount != c->aCount)
        return kCascadeMismatch;
    // Comes before the test of n, so a call without samples still carries out a pending reset.
    if (c->resetPending != 0) {
        zeroArray(c->state, c->stateCount);
        c->resetPending = 0;
    }
    if (n <= 0) return kCountNotPositive;
    for (long i = 0; i < n; ++i) {
        double v = x[i];
        for (long j = 0; j < sections; ++j) {
            const double* a = c->a + j * p;
            const double* b = c->b + j * (p + 1);
            double* s = c->state + j * p;
            double w = v;
            // Both sums need the old delays, so the shift waits until after them and runs from the
            // oldest value down. One delay line of w serves feedback and output alike.
            for (long t = 0; t < p; ++t) w -= a[t] * s[t];
            v = b[0] * w;
            for (long t = 0; t < p; ++t) v += b[t + 1] * s[t];
            for (long t = p - 1; t > 0; --t) s[t] = s[t - 1];
            s[0] = w;
        }
        y[i] = v;
    }
    return kSuccess;
}

long cascadeChain(const iirCascade* c, IirChain& chain) noexcept {
    if (c == nullptr || c->order <= 0) return kCascadeMismatch;
    const long sections = (c->order + 1) / 2;
    const long p = c->aCount / sections;
    if ((p != 2 && p != 4) || c->aCount != p * sections || c->bCount != (p + 1) * sections)
        return kCascadeMismatch;
    if (!chain.reserve(sections)) return kAllocationFailed;
    for (long j = 0; j < sections; ++j) {
        double b[5] = {};
        double feedback[5] = {};
        for (long t = 0; t <= p; ++t) b[t] = c->b[j * (p + 1) + t];
        // cascadeFilter subtracts a while a chain adds its feedback, hence the sign; feedback[0]
        // stays 0.
        for (long t = 0; t < p; ++t) feedback[t + 1] = -c->a[j * p + t];
        chain.add(p, b, feedback);
    }
    return kSuccess;
}

void freeCascade(iirCascade* c) noexcept {
    if (c == nullptr) return;
    // The header was built by placement new, so it is destroyed explicitly; the arrays go with the
    // block and must not be freed separately.
    c->~iirCascade();
    ::operator delete(c, std::nothrow);
}

}  // namespace measMath
