/*
 * Overwrites the outputs of a convolution that an infinity or NaN reaches and leaves the others as
 * they are. Two block convolutions over sign marks give each output's balance of signs and its
 * number of infinities on nonzero taps; a sliding count of the samples in reach then tells which
 * outputs to set.
 */
#include "NonFiniteReach.h"

#include <cmath>
#include <limits>

#include "BlockConvolution.h"
#include "KernelStatus.h"
#include "ScratchArray.h"

namespace measMath {

long addNonFiniteReach(const double* x, long nx, const double* h, long nh, double* y) noexcept {
    if (nh <= 0 || nx <= 0) return kCountNotPositive;
    const long total = nx + nh - 1;
    ScratchArray marks(nx);
    ScratchArray tapMarks(nh);
    ScratchArray signs(total);    // sum of sign(x) sign(h) over the infinities' terms
    ScratchArray nonZero(total);  // the infinities' terms with a tap that is not 0
    if (!marks.ok() || !tapMarks.ok() || !signs.ok() || !nonZero.ok()) return kAllocationFailed;
    double* mark = marks.get();
    double* tapMark = tapMarks.get();
    for (long i = 0; i < nx; ++i) mark[i] = std::isinf(x[i]) ? (x[i] > 0 ? 1.0 : -1.0) : 0.0;
    for (long j = 0; j < nh; ++j) tapMark[j] = h[j] > 0 ? 1.0 : h[j] < 0 ? -1.0 : 0.0;
    if (blockConvolve(mark, nx, tapMark, nh, signs.get()) != kSuccess)
        return kAllocationFailed;
    for (long i = 0; i < nx; ++i) mark[i] = std::fabs(mark[i]);
    for (long j = 0; j < nh; ++j) tapMark[j] = std::fabs(tapMark[j]);
    if (blockConvolve(mark, nx, tapMark, nh, nonZero.get()) != kSuccess)
        return kAllocationFailed;
    // The NaN and infinite samples in reach of output k, x[k - nh + 1 .. k].
    long nans = 0;
    long infinities = 0;
    // Keeps the window's counts as k advances: sample k enters and sample k - nh leaves, so the
    // cost does not grow with the number of taps.
    const auto count = [&](long i, long step) {
        if (std::isnan(x[i])) nans += step;
        if (std::isinf(x[i])) infinities += step;
    };
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    for (long k = 0; k < total; ++k) {
        if (k < nx) count(k, 1);
        if (k >= nh) count(k - nh, -1);
        if (nans == 0 && infinities == 0) continue;
        const long nonZeroTerms = std::lround(nonZero.get()[k]);
        const long balance = std::lround(signs.get()[k]);
        // With 3 nonzero terms and a balance of 1, positive is (3 + 1) / 2 = 2 and negative is (3
        // - 1) / 2 = 1.
        const long positive = (nonZeroTerms + balance) / 2;
        const long negative = (nonZeroTerms - balance) / 2;
        // Fewer nonzero terms than infinities in reach means that one of them met a zero tap.
        const bool nan = nans > 0 || nonZeroTerms < infinities || (positive > 0 && negative > 0);
        y[k] = nan ? kNaN : positive > 0 ? kInfinity : -kInfinity;
    }
    return kSuccess;
}

}  // namespace measMath
