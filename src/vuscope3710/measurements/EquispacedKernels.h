// The barycentric evaluation of EquispacedInterpolator, compiled once per
// instruction set: the including file defines VU_EQUISPACED_ISA (the
// namespace of that build) and the compiler flags of the set. The values of
// a batch are evaluated side by side, as many to a vector as the build's
// widest registers hold.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "EquispacedKernelChoice.h"
#include "IsaDoubles.h"

// The vectors never cross this file's internal functions: how a wider vector
// would be passed between separately compiled code does not matter here.
#pragma GCC diagnostic ignored "-Wpsabi"

#ifndef VU_EQUISPACED_ISA
#error "VU_EQUISPACED_ISA names the instruction set of this build"
#endif

namespace measMath::equispaced::VU_EQUISPACED_ISA {
namespace {

constexpr long kWidth = VU_ISA_DOUBLES;
// Four vectors of values at a time: four chains of products in flight.
constexpr long kVectors = 4;
constexpr long kGroup = kWidth * kVectors;
static_assert(kBatch % kGroup == 0, "a batch is whole groups");

typedef double Lanes __attribute__((vector_size(kWidth * sizeof(double))));

// v[b][j] becomes v[j][b]. Shuffles are __builtin_shufflevector with
// constant lane numbers, which both GCC (from 12) and clang take.
void transpose(Lanes* v) {
#if defined(__AVX512F__)
    // Pairs of rows, then pairs of pairs, then halves.
    Lanes t[8];
    Lanes u[8];
    for (long i = 0; i < 4; ++i) {
        t[2 * i] = __builtin_shufflevector(v[2 * i], v[2 * i + 1], 0, 8, 2, 10, 4, 12, 6, 14);
        t[2 * i + 1] = __builtin_shufflevector(v[2 * i], v[2 * i + 1], 1, 9, 3, 11, 5, 13, 7, 15);
    }
    for (long i = 0; i < 2; ++i) {
        for (long j = 0; j < 2; ++j) {
            const Lanes& a = t[4 * i + j];
            const Lanes& b = t[4 * i + 2 + j];
            u[4 * i + j] = __builtin_shufflevector(a, b, 0, 1, 8, 9, 4, 5, 12, 13);
            u[4 * i + 2 + j] = __builtin_shufflevector(a, b, 2, 3, 10, 11, 6, 7, 14, 15);
        }
    }
    for (long j = 0; j < 4; ++j) {
        v[j] = __builtin_shufflevector(u[j], u[4 + j], 0, 1, 2, 3, 8, 9, 10, 11);
        v[4 + j] = __builtin_shufflevector(u[j], u[4 + j], 4, 5, 6, 7, 12, 13, 14, 15);
    }
#elif defined(__AVX__)
    Lanes t[4];
    for (long i = 0; i < 2; ++i) {
        t[2 * i] = __builtin_shufflevector(v[2 * i], v[2 * i + 1], 0, 4, 2, 6);
        t[2 * i + 1] = __builtin_shufflevector(v[2 * i], v[2 * i + 1], 1, 5, 3, 7);
    }
    v[0] = __builtin_shufflevector(t[0], t[2], 0, 1, 4, 5);
    v[1] = __builtin_shufflevector(t[1], t[3], 0, 1, 4, 5);
    v[2] = __builtin_shufflevector(t[0], t[2], 2, 3, 6, 7);
    v[3] = __builtin_shufflevector(t[1], t[3], 2, 3, 6, 7);
#else
    const Lanes a = __builtin_shufflevector(v[0], v[1], 0, 2);
    const Lanes b = __builtin_shufflevector(v[0], v[1], 1, 3);
    v[0] = a;
    v[1] = b;
#endif
}

// rows[k * kGroup + b] := y[start[b] + k] for k < n: the windows side by
// side, kWidth by kWidth transposed in registers.
void windowsSideBySide(double* rows, const double* y, const std::uint64_t* start, long n) {
    long k = 0;
    for (; k + kWidth <= n; k += kWidth) {
        for (long p = 0; p < kVectors; ++p) {
            Lanes v[kWidth];
            for (long b = 0; b < kWidth; ++b)
                std::memcpy(&v[b], y + start[p * kWidth + b] + k, sizeof(Lanes));
            transpose(v);
            for (long j = 0; j < kWidth; ++j)
                std::memcpy(rows + (k + j) * kGroup + p * kWidth, &v[j], sizeof(Lanes));
        }
    }
    for (; k < n; ++k)
        for (long b = 0; b < kGroup; ++b) rows[k * kGroup + b] = y[start[b] + k];
}

// With l(t) = prod_j (t - j), the barycentric value
//   p(t) = sum_k w_k y_k / (t - k)  /  sum_k w_k / (t - k)
// is, multiplied through by l(t), the quotient of sum_k w_k y_k P_k S_k and
// sum_k w_k P_k S_k, where P_k and S_k are the products of (t - j) over j < k
// and j > k: no division but the last, and a position on a sample gives
// that sample (every other term has the factor 0). The differences are
// scaled by inverseScale, a power of two, so the products neither overflow
// nor underflow; the common factor cancels.
void evaluateGroup(const Weights& weights, double* work, const double* y,
                   const std::uint64_t* start, const double* t, long count, double* out) {
    const long n = weights.points;
    const double inverseScale = weights.inverseScale;
    // The windows side by side, sample k of every value in row k; lanes past
    // count repeat the last value.
    double* rows = work;
    double scaled[kGroup];
    std::uint64_t starts[kGroup];
    for (long b = 0; b < kGroup; ++b) {
        const long lane = std::min(b, count - 1);
        scaled[b] = t[lane] * inverseScale;
        starts[b] = start[lane];
    }
    windowsSideBySide(rows, y, starts, n);
    Lanes position[kVectors];
    Lanes product[kVectors];
    for (long p = 0; p < kVectors; ++p) {
        std::memcpy(&position[p], scaled + p * kWidth, sizeof(Lanes));
        product[p] = Lanes{} + 1.0;
    }
    Lanes* prefix = reinterpret_cast<Lanes*>(rows + n * kGroup);
    for (long k = 0; k < n; ++k) {
        const double node = static_cast<double>(k) * inverseScale;
        for (long p = 0; p < kVectors; ++p) {
            prefix[k * kVectors + p] = product[p];
            product[p] *= position[p] - node;
        }
    }
    Lanes suffix[kVectors];
    Lanes numerator[kVectors];
    Lanes denominator[kVectors];
    for (long p = 0; p < kVectors; ++p) {
        suffix[p] = Lanes{} + 1.0;
        numerator[p] = Lanes{};
        denominator[p] = Lanes{};
    }
    const double* w = weights.values;
    for (long k = n - 1; k >= 0; --k) {
        const double node = static_cast<double>(k) * inverseScale;
        for (long p = 0; p < kVectors; ++p) {
            Lanes sample;
            std::memcpy(&sample, rows + k * kGroup + p * kWidth, sizeof(Lanes));
            const Lanes term = w[k] * prefix[k * kVectors + p] * suffix[p];
            numerator[p] += term * sample;
            denominator[p] += term;
            suffix[p] *= position[p] - node;
        }
    }
    double quotient[kGroup];
    for (long p = 0; p < kVectors; ++p) {
        const Lanes q = numerator[p] / denominator[p];
        std::memcpy(quotient + p * kWidth, &q, sizeof(Lanes));
    }
    std::copy_n(quotient, count, out);
}

}  // namespace

void evaluate(const Weights& weights, double* work, const double* y, const std::uint64_t* start,
              const double* t, long count, double* out) noexcept {
    for (long first = 0; first < count; first += kGroup)
        evaluateGroup(weights, work, y, start + first, t + first, std::min(kGroup, count - first),
                      out + first);
}

}  // namespace measMath::equispaced::VU_EQUISPACED_ISA
