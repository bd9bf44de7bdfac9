#include "FftConvolution.h"

#include <algorithm>
#include <cmath>

#include "ArrayKernels.h"
#include "BlockConvolution.h"
#include "NonFiniteReach.h"
#include "OutlyingSamples.h"

namespace measMath {
namespace {

// Samples that may always be left out, whatever the lengths.
constexpr long kLeastLeftOut = 16;
bool allFinite(const double* h, long nh) {
    for (long j = 0; j < nh; ++j)
        if (!std::isfinite(h[j])) return false;
    return true;
}

}  // namespace

long fftConvolve(const double* x, long nx, const double* h, long nh, double* y) noexcept {
    if (nh <= 0 || nx <= 0) return kCountNotPositive;
    if (!allFinite(h, nh)) return directConvolve(x, nx, h, nh, y);
    const double steps = blockConvolutionCost(nx, nh);
    const long limit = std::max(kLeastLeftOut, static_cast<long>(steps / (8.0 * static_cast<double>(nh))));
    const OutlyingSamples outlying(x, nx, limit);
    if (!outlying.ok()) return kAllocationFailed;
    BlockInput input;
    input.maskedField = outlying.outlyingField();
    input.recordExponent = outlying.keptExponent();
    if (const long status = blockConvolve(x, nx, h, nh, input, y); status != kSuccess) return status;
    // The samples left out, in the direct sum's order.
    for (long k = 0; k < outlying.count(); ++k) {
        const long i = outlying.indices()[k];
        const double xi = x[i];
        double* out = y + i;
        for (long j = 0; j < nh; ++j) out[j] += xi * h[j];
    }
    if (!outlying.nonFiniteListed()) return addNonFiniteReach(x, nx, h, nh, y);
    return kSuccess;
}

bool fftConvolutionIsFaster(long nx, long nh) noexcept {
    if (nh <= 0 || nx <= 0) return false;
    const double direct = static_cast<double>(nx) * static_cast<double>(nh);
    return blockConvolutionCost(nx, nh) < direct;
}

}  // namespace measMath
