#include "FftConvolution.h"

#include <algorithm>
#include <cmath>

#include "ArrayKernels.h"
#include "BlockConvolution.h"
#include "MagnitudeLevels.h"
#include "NonFiniteReach.h"
#include "PowerOfTwo.h"
#include "ScaledOutputs.h"

namespace measMath {
namespace {

// Non-finite samples that may always be added one by one, whatever the lengths.
constexpr long kLeastAddedDirectly = 16;

bool allFinite(const double* h, long nh) {
    for (long j = 0; j < nh; ++j)
        if (!std::isfinite(h[j])) return false;
    return true;
}

// Adds the samples of the levels above the lowest to the outputs: each level
// in groups that span at most one small block's inputs, each group scaled by
// its largest sample's power of two, filtered by the direct sum where that
// takes less time than the block, else by the block, and added only to the
// outputs its samples reach. The rounding of a group thus reaches no output
// beyond its samples' reach, and stays within that of its own largest
// sample, which lies within the block's points of each output it adds to.
long addUpperLevels(const double* x, long nx, const double* h, long nh, int tapScale,
                    const MagnitudeLevels& levels, ScaledOutputs& outputs) {
    const long log2 = BlockFilter::smallestBlockLog2(nh);
    BlockFilter filter(h, nh, log2, tapScale);
    ScratchArray scaledTaps(nh);
    if (!filter.ok() || !scaledTaps.ok()) return kAllocationFailed;
    double* taps = scaledTaps.get();
    for (long j = 0; j < nh; ++j) taps[j] = scaleByPowerOfTwo(h[j], -tapScale);
    const long total = nx + nh - 1;
    const long points = filter.points();
    const long span = filter.inputs();
    const double blockCost = BlockFilter::blockCost(log2);
    double* b = filter.block();
    for (int l = 1; l < levels.count(); ++l) {
        const long* at = levels.indices(l);
        const long size = levels.size(l);
        for (long first = 0, end = 0; first < size; first = end) {
            const long start = at[first];
            int top = binaryExponent(x[start]);
            for (end = first + 1; end < size && at[end] < start + span; ++end)
                top = std::max(top, binaryExponent(x[at[end]]));
            const int scale = transformExponent(top);
            std::fill(b, b + points, 0.0);
            if (static_cast<double>(end - first) * static_cast<double>(nh) <= blockCost) {
                for (long g = first; g < end; ++g) {
                    const double xi = scaleByPowerOfTwo(x[at[g]], -scale);
                    double* out = b + (at[g] - start);
                    for (long j = 0; j < nh; ++j) out[j] += xi * taps[j];
                }
            } else {
                for (long g = first; g < end; ++g) b[at[g] - start] = scaleByPowerOfTwo(x[at[g]], -scale);
                filter.filter();
            }
            // The outputs the group's samples reach: x[i] reaches y[i .. i + nh - 1].
            for (long g = first; g < end;) {
                const long from = at[g];
                long to = from + nh;
                while (++g < end && at[g] <= to) to = at[g] + nh;
                to = std::min(to, total);
                outputs.add(from, b + (from - start), to - from, scale + tapScale);
            }
        }
    }
    return kSuccess;
}

// The outputs the non-finite samples reach take the value of those samples'
// terms alone (the finite terms do not change it, even where their sum lies
// beyond the range of doubles): one by one while they are few, else as
// addNonFiniteReach gives them.
long addNonFinite(const double* x, long nx, const double* h, long nh, const MagnitudeLevels& levels,
                  double* y) {
    const long count = levels.nonFiniteCount();
    const long fewest = std::max(kLeastAddedDirectly,
                                 static_cast<long>(blockConvolutionCost(nx, nh) / (8.0 * static_cast<double>(nh))));
    if (count > fewest) return addNonFiniteReach(x, nx, h, nh, y);
    for (long k = 0; k < count; ++k) std::fill_n(y + levels.nonFinite()[k], nh, 0.0);
    for (long k = 0; k < count; ++k) {
        const long i = levels.nonFinite()[k];
        const double xi = x[i];
        double* out = y + i;
        for (long j = 0; j < nh; ++j) out[j] += xi * h[j];
    }
    return kSuccess;
}

}  // namespace

long fftConvolve(const double* x, long nx, const double* h, long nh, double* y) noexcept {
    if (nh <= 0 || nx <= 0) return kCountNotPositive;
    if (!allFinite(h, nh)) return directConvolve(x, nx, h, nh, y);
    const MagnitudeLevels levels(x, nx);
    if (!levels.ok()) return kAllocationFailed;
    const int tapScale = tapExponent(h, nh);
    const int lowest = transformExponent(levels.lowestTop());
    if (const long status = blockConvolveScaled(x, nx, levels.lowestLimit(), lowest, h, nh, tapScale, y);
        status != kSuccess)
        return status;
    const long total = nx + nh - 1;
    const int unit = lowest + tapScale;
    if (levels.count() > 1) {
        ScaledOutputs outputs(y, total, unit);
        if (!outputs.ok()) return kAllocationFailed;
        if (const long status = addUpperLevels(x, nx, h, nh, tapScale, levels, outputs); status != kSuccess)
            return status;
        outputs.finish();
    } else if (unit != 0) {
        for (long k = 0; k < total; ++k) y[k] = scaleByPowerOfTwo(y[k], unit);
    }
    return addNonFinite(x, nx, h, nh, levels, y);
}

bool fftConvolutionIsFaster(long nx, long nh) noexcept {
    if (nh <= 0 || nx <= 0) return false;
    const double direct = static_cast<double>(nx) * static_cast<double>(nh);
    return blockConvolutionCost(nx, nh) < direct;
}

}  // namespace measMath
