#include "BlockConvolution.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "PowerOfTwo.h"
#include "RealFFT.h"

namespace measMath {
namespace {

// Block transforms have 2^7 to 2^20 points (more only for a longer filter):
// below, the transforms cost more than they save; above, the working areas
// outgrow the caches for no gain.
constexpr long kMinBlockLog2 = 7;
constexpr long kMaxBlockLog2 = 20;

// The total time of blocks of 2^m points for these lengths.
double totalCost(long nx, long nh, long m) {
    const long step = (1L << m) - nh + 1;
    return static_cast<double>((nx + step - 1) / step) * BlockFilter::blockCost(m);
}

}  // namespace

double BlockFilter::blockCost(long log2) noexcept {
    // Two transforms, the product, the butterflies and the sum, in units of
    // one step of the direct sum on a long filter, as measured on this
    // library's planned FFT.
    const double n = static_cast<double>(1L << log2);
    return n * (2.0 * static_cast<double>(log2) + 8.0);
}

long BlockFilter::smallestBlockLog2(long nh) noexcept {
    long lowest = kMinBlockLog2;
    while ((1L << lowest) < 2 * nh) ++lowest;
    return lowest;
}

long BlockFilter::blockLog2(long nx, long nh) noexcept {
    const long lowest = smallestBlockLog2(nh);
    // One block holding the whole convolution is the largest worth having.
    long whole = kMinBlockLog2;
    while ((1L << whole) < nx + nh - 1) ++whole;
    const long highest = std::max(lowest, std::min(kMaxBlockLog2, whole));
    long best = lowest;
    for (long m = lowest + 1; m <= highest; ++m)
        if (totalCost(nx, nh, m) < totalCost(nx, nh, best)) best = m;
    return best;
}

double blockConvolutionCost(long nx, long nh) noexcept {
    return totalCost(nx, nh, BlockFilter::blockLog2(nx, nh));
}

int tapExponent(const double* h, long nh) noexcept {
    double largest = 0.0;
    for (long j = 0; j < nh; ++j) largest = std::max(largest, std::fabs(h[j]));
    return largest == 0.0 ? 0 : transformExponent(binaryExponent(largest));
}

// Divided by the points so that the inverse transform needs no scaling.
void makeFilterSpectrum(double* v, long n, long log2) noexcept {
    realFFT(v, n, log2);
    const double scale = 1.0 / static_cast<double>(n);
    for (long k = 0; k < n; ++k) v[k] *= scale;
}

// The block's spectrum times the filter's (both packed), transformed back.
// For a real y of spectrum Y, the forward transform Z of z[k] = Re Y[k] +
// Im Y[k] (k < n, with Y[n-k] = conj Y[k]) gives n y[k] = Re Z[k] + Im Z[k]
// and n y[n-k] = Re Z[k] - Im Z[k] (the Hartley transform is its own
// inverse): the inverse is one more forward transform between two in-place
// butterflies.
void filterBySpectrum(double* b, const double* spectrum, long n, long log2) noexcept {
    const long half = n / 2;
    realFFT(b, n, log2);
    b[0] *= spectrum[0];
    b[half] *= spectrum[half];
    for (long k = 1; k < half; ++k) {
        const double re = b[k] * spectrum[k] - b[n - k] * spectrum[n - k];
        const double im = b[k] * spectrum[n - k] + b[n - k] * spectrum[k];
        b[k] = re + im;
        b[n - k] = re - im;
    }
    realFFT(b, n, log2);
    for (long k = 1; k < half; ++k) {
        const double re = b[k];
        const double im = b[n - k];
        b[k] = re + im;
        b[n - k] = re - im;
    }
}

// The spectrum of the taps times 2^-tapScale.
BlockFilter::BlockFilter(const double* h, long nh, long log2, int tapScale) noexcept
    : log2_(log2), taps_(nh), spectrum_(1L << log2), block_(1L << log2) {
    if (!ok()) return;
    const long n = points();
    double* spectrum = spectrum_.get();
    for (long j = 0; j < nh; ++j) spectrum[j] = scaleByPowerOfTwo(h[j], -tapScale);
    std::fill(spectrum + nh, spectrum + n, 0.0);
    makeFilterSpectrum(spectrum, n, log2_);
}

void BlockFilter::filter() noexcept {
    filterBySpectrum(block_.get(), spectrum_.get(), points(), log2_);
}

long blockConvolveScaled(const double* x, long nx, double limit, int recordExponent,
                         const double* h, long nh, int tapScale, double* y) noexcept {
    if (nh <= 0 || nx <= 0) return kCountNotPositive;
    BlockFilter filter(h, nh, BlockFilter::blockLog2(nx, nh), tapScale);
    if (!filter.ok()) return kAllocationFailed;
    const long total = nx + nh - 1;
    const long n = filter.points();
    const long step = filter.inputs();
    double* b = filter.block();
    for (long start = 0; start < nx; start += step) {
        const long count = std::min(step, nx - start);
        const double* in = x + start;
        if (recordExponent == 0) {
            for (long k = 0; k < count; ++k) b[k] = std::fabs(in[k]) < limit ? in[k] : 0.0;
        } else {
            for (long k = 0; k < count; ++k)
                b[k] = std::fabs(in[k]) < limit ? scaleByPowerOfTwo(in[k], -recordExponent) : 0.0;
        }
        std::fill(b + count, b + n, 0.0);
        filter.filter();
        // Each block of step inputs gives step + nh - 1 <= n outputs: no wrap.
        // Its first nh - 1 outputs are the last of the block before (none
        // before the first block): added to those; the rest set as if added
        // to outputs cleared first (so that -0 gives +0).
        const long outputs = std::min(count + nh - 1, total - start);
        const long overlap = start == 0 ? 0 : std::min(nh - 1, outputs);
        double* out = y + start;
        for (long k = 0; k < overlap; ++k) out[k] += b[k];
        for (long k = overlap; k < outputs; ++k) out[k] = 0.0 + b[k];
    }
    return kSuccess;
}

long blockConvolve(const double* x, long nx, const double* h, long nh, double* y) noexcept {
    const int tapScale = tapExponent(h, nh);
    constexpr double kFinite = std::numeric_limits<double>::infinity();
    if (const long status = blockConvolveScaled(x, nx, kFinite, 0, h, nh, tapScale, y); status != kSuccess)
        return status;
    if (tapScale != 0)
        for (long k = 0; k < nx + nh - 1; ++k) y[k] = scaleByPowerOfTwo(y[k], tapScale);
    return kSuccess;
}

}  // namespace measMath
