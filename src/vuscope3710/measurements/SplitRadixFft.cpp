/*
 * Computes a real-input DFT in place without tables or allocation. The samples are put in
 * bit-reversed order, pairs are combined, and each lShapedStage then doubles the block length
 * until one block spans the array. The stages must run in that order, since each reads the packed
 * shorter transforms left by those before it.
 */
#include "SplitRadixFft.h"

#include <cmath>
#include <utility>

#include "KernelStatus.h"

namespace measMath::fft {
namespace {

void bitReverse(double* x, long n) {
    long j = 0;
    for (long i = 1; i < n; ++i) {
        // Adds one to j with its bits mirrored: b finds the highest clear bit, and j % b drops the
        // set bits above it. For n = 8, j = 4 gives b = 2 and j = 2.
        long b = n / 2;
        while (j + b >= n) b /= 2;
        j = b + j % b;
        // Swapping only when i < j exchanges each pair once; a second swap would undo it.
        if (i < j) std::swap(x[i], x[j]);
    }
}

void lengthTwoButterflies(double* x, long n) {
    long is = 0;
    long id = 4;
    while (is < n) {
        for (long i0 = is; i0 < n; i0 += id) {
            const double a = x[i0];
            const double b = x[i0 + 1];
            x[i0] = a + b;
            x[i0 + 1] = a - b;
        }
        is = 2 * id - 2;
        id = 4 * id;
    }
}

// Calls body(start) for every block start of an L-shaped stage of length L.
template <typename Body>
void forEachBlock(long n, long L, Body body) {
    // Blocks are unevenly spaced: n = 16 and L = 4 give starts 0 and 8, then 12. The four elements
    // at 4 are two shorter blocks of the length 8 stage.
    long is = 0;
    long id = 2 * L;
    while (is < n) {
        for (long start = is; start < n; start += id) body(start);
        is = 2 * id - L;
        id = 4 * id;
    }
}

void lShapedStage(double* x, long n, long L, double e) {
    const long L4 = L / 4;
    const long L8 = L / 8;
    constexpr double s = 0.7071067811865476;
    forEachBlock(n, L, [&](long start) {
        long i1 = start;
        long i2 = i1 + L4;
        long i3 = i2 + L4;
        long i4 = i3 + L4;
        double t1 = x[i4] + x[i3];
        x[i4] = x[i4] - x[i3];
        x[i3] = x[i1] - t1;
        x[i1] = x[i1] + t1;
        // Index L/8 has equal sine and cosine, so one factor s serves. At L = 4 there is no such
        // index, and L8 = 0 would process the same elements twice.
        if (L4 > 1) {
            i1 += L8;
            i2 += L8;
            i3 += L8;
            i4 += L8;
            t1 = (x[i3] + x[i4]) * s;
            const double t2 = (x[i3] - x[i4]) * s;
            x[i4] = x[i2] - t1;
            x[i3] = -x[i2] - t1;
            x[i2] = x[i1] - t2;
            x[i1] = x[i1] + t2;
        }
    });
    for (long j = 1; j < L8; ++j) {
        // The angle from the index, not accumulated: no error builds up.
        const double a = static_cast<double>(j) * e;
        const double cc1 = std::cos(a);
        const double ss1 = std::sin(a);
        const double cc3 = std::cos(3.0 * a);
        const double ss3 = std::sin(3.0 * a);
        forEachBlock(n, L, [&](long start) {
            const long i1 = start + j;
            const long i2 = i1 + L4;
            const long i3 = i2 + L4;
            const long i4 = i3 + L4;
            const long i5 = start + L4 - j;
            const long i6 = i5 + L4;
            const long i7 = i6 + L4;
            const long i8 = i7 + L4;
            const double t1 = x[i3] * cc1 + x[i7] * ss1;
            const double t2 = x[i7] * cc1 - x[i3] * ss1;
            double t3 = x[i4] * cc3 + x[i8] * ss3;
            double t4 = x[i8] * cc3 - x[i4] * ss3;
            const double t5 = t1 + t3;
            const double t6 = t2 + t4;
            t3 = t1 - t3;
            t4 = t2 - t4;
            // The order of these stores matters: x[i6], x[i2], x[i1] and x[i5] are each read for
            // the last time before being overwritten.
            x[i8] = x[i6] + t6;
            x[i3] = t6 - x[i6];
            x[i4] = x[i2] - t3;
            x[i7] = -x[i2] - t3;
            x[i6] = x[i1] - t5;
            x[i1] = x[i1] + t5;
            x[i2] = x[i5] + t4;
            x[i5] = x[i5] - t4;
        });
    }
}

}  // namespace

// m must be log2(n): a smaller m leaves stages undone, a larger one indexes past the array.
// Halving e as L doubles keeps it at 2 pi / L, starting with pi / 2 for L = 4.
void splitRadixRealFft(double* x, long n, long m) noexcept {
    if (n <= 1) return;
    bitReverse(x, n);
    lengthTwoButterflies(x, n);
    long L = 2;
    double e = kPi;
    for (long k = 2; k <= m; ++k) {
        L *= 2;
        e /= 2.0;
        lShapedStage(x, n, L, e);
    }
}

}  // namespace measMath::fft
