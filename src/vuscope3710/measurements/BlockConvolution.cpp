#include "BlockConvolution.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "RealFFT.h"
#include "ScratchArray.h"

namespace measMath {
namespace {

// Block transforms have 2^7 to 2^20 points (more only for a longer filter):
// below, the transforms cost more than they save; above, the working areas
// outgrow the caches for no gain.
constexpr long kMinBlockLog2 = 7;
constexpr long kMaxBlockLog2 = 20;

// Time of one block of 2^m points (two transforms, the product, the
// butterflies and the sum), in units of one step of the direct sum (a
// multiply-add of x and h on a long filter), as measured on this library's
// planned FFT.
double blockCost(long m) {
    const double n = static_cast<double>(1L << m);
    return n * (2.0 * static_cast<double>(m) + 8.0);
}

struct BlockPlan {
    long log2;
    double cost;
};

// The block size of least total cost for these lengths.
BlockPlan cheapestBlocks(long nx, long nh) {
    long lowest = kMinBlockLog2;
    while ((1L << lowest) < 2 * nh) ++lowest;
    long highest = std::max(lowest, kMaxBlockLog2);
    // One block holding the whole convolution is the largest worth having.
    long whole = kMinBlockLog2;
    while ((1L << whole) < nx + nh - 1) ++whole;
    highest = std::max(lowest, std::min(highest, whole));
    BlockPlan best{lowest, 0.0};
    for (long m = lowest; m <= highest; ++m) {
        const long step = (1L << m) - nh + 1;
        const double blocks = static_cast<double>((nx + step - 1) / step);
        const double cost = blocks * blockCost(m);
        if (m == lowest || cost < best.cost) best = BlockPlan{m, cost};
    }
    return best;
}

// 2^e for e within the exponents of doubles (-1074 to 1023).
double powerOfTwo(int e) {
    return std::ldexp(1.0, e);
}

unsigned exponentField(double v) {
    return static_cast<unsigned>((std::bit_cast<std::uint64_t>(v) >> 52) & 0x7FF);
}

// Taps within 2^kUnscaledTaps of 1 either way go into the filter's spectrum
// as they are; others are scaled by a power of two, so that neither the
// spectrum overflows nor subnormal taps vanish in it.
constexpr int kUnscaledTaps = 256;

// e such that the largest |h| times 2^-e lies in [1, 2), or 0 when it lies
// within 2^kUnscaledTaps of 1 either way.
int tapExponent(const double* h, long nh) {
    double largest = 0.0;
    for (long j = 0; j < nh; ++j) largest = std::max(largest, std::fabs(h[j]));
    if (largest == 0.0) return 0;
    const int e = std::ilogb(largest);
    return e > kUnscaledTaps || e < -kUnscaledTaps ? e : 0;
}

// The filter's spectrum of h times 2^-tapScale, packed as realFFT packs it
// and divided by n so that the inverse transform below needs no scaling.
void filterSpectrum(const double* h, long nh, long m, int tapScale, double* spectrum) {
    const long n = 1L << m;
    for (long j = 0; j < nh; ++j) spectrum[j] = std::ldexp(h[j], -tapScale);
    std::fill(spectrum + nh, spectrum + n, 0.0);
    realFFT(spectrum, n, m);
    const double scale = 1.0 / static_cast<double>(n);
    for (long k = 0; k < n; ++k) spectrum[k] *= scale;
}

// Output k of the direct sum over the samples the transforms took (the
// masked ones left out), in the direct sum's order.
double directOutput(const double* x, long nx, const double* h, long nh, unsigned masked, long k) {
    double sum = 0.0;
    for (long i = std::max(0L, k - nh + 1); i <= std::min(k, nx - 1); ++i)
        if (exponentField(x[i]) < masked) sum += x[i] * h[k - i];
    return sum;
}

// b := the circular convolution of b with the filter: b's spectrum times
// the filter's (both packed), transformed back. For a real y of spectrum Y, the forward transform Z
// of z[k] = Re Y[k] + Im Y[k] (k < n, with Y[n-k] = conj Y[k]) gives n y[k] = Re Z[k] + Im Z[k] and
// n y[n-k] = Re Z[k] - Im Z[k] (the Hartley transform is its own inverse): the inverse is one more
// forward transform between two in-place butterflies.
void filterBlock(double* b, const double* spectrum, long m) {
    const long n = 1L << m;
    const long half = n / 2;
    realFFT(b, n, m);
    b[0] *= spectrum[0];
    b[half] *= spectrum[half];
    for (long k = 1; k < half; ++k) {
        const double re = b[k] * spectrum[k] - b[n - k] * spectrum[n - k];
        const double im = b[k] * spectrum[n - k] + b[n - k] * spectrum[k];
        b[k] = re + im;
        b[n - k] = re - im;
    }
    realFFT(b, n, m);
    for (long k = 1; k < half; ++k) {
        const double re = b[k];
        const double im = b[n - k];
        b[k] = re + im;
        b[n - k] = re - im;
    }
}

}  // namespace

double blockConvolutionCost(long nx, long nh) noexcept {
    return cheapestBlocks(nx, nh).cost;
}

long blockConvolve(const double* x, long nx, const double* h, long nh, const BlockInput& input,
                   double* y) noexcept {
    if (nh <= 0 || nx <= 0) return kCountNotPositive;
    const long m = cheapestBlocks(nx, nh).log2;
    const long n = 1L << m;
    ScratchArray spectrum(n);
    ScratchArray block(n);
    if (!spectrum.ok() || !block.ok()) return kAllocationFailed;
    const int tapScale = tapExponent(h, nh);
    filterSpectrum(h, nh, m, tapScale, spectrum.get());
    const double recordScale = powerOfTwo(-input.recordExponent);
    // The outputs' power of two, applied in one step: the record's and the
    // taps' may each be beyond the range of doubles where their sum is not.
    const int outputExponent = input.recordExponent + tapScale;
    const unsigned masked = input.maskedField;
    const long total = nx + nh - 1;
    std::fill_n(y, total, 0.0);
    // Each block of step inputs gives step + nh - 1 <= n outputs: no wrap.
    const long step = n - nh + 1;
    double* b = block.get();
    for (long start = 0; start < nx; start += step) {
        const long count = std::min(step, nx - start);
        const double* in = x + start;
        for (long k = 0; k < count; ++k)
            b[k] = exponentField(in[k]) < masked ? in[k] * recordScale : 0.0;
        std::fill(b + count, b + n, 0.0);
        filterBlock(b, spectrum.get(), m);
        const long outputs = std::min(count + nh - 1, total - start);
        double* out = y + start;
        if (outputExponent == 0) {
            for (long k = 0; k < outputs; ++k) out[k] += b[k];
        } else {
            for (long k = 0; k < outputs; ++k) out[k] += std::ldexp(b[k], outputExponent);
        }
    }
    // The samples taken are finite, so a non-finite output is one whose
    // value lies at the end of the range of doubles, where the transforms'
    // rounding carried it over: such outputs are the direct sum's.
    for (long k = 0; k < total; ++k)
        if (!std::isfinite(y[k])) y[k] = directOutput(x, nx, h, nh, masked, k);
    return kSuccess;
}

}  // namespace measMath
