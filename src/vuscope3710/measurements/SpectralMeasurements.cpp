#include "SpectralMeasurements.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "MeasStatus.h"
#include "RealFFT.h"
#include "RecordScale.h"

using namespace measLibStatus;

namespace {

// Copies the n samples of x to y and tells whether the record may lie at
// either end of the range. False when every magnitude lies below 2^256 (no
// NaN or infinity among them) and one at least reaches 2^-256, where
// forExtremeMagnitude scales nothing, so that an ordinary record needs no
// pass for its largest magnitude. A magnitude's bits (the sign's cleared)
// order as the magnitudes do and none exceeds the or of them all: below the
// bits of 2^256, every one is. The or is taken on the copy's way, eight
// samples a step, so that the record is read once.
bool copyMayBeExtreme(const double* x, uint32_t n, double* y) {
    uint64_t magnitudes = 0;
    uint32_t i = 0;
#ifdef __SSE2__
    __m128i all[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(),
                      _mm_setzero_si128()};
    for (; i + 8 <= n; i += 8)
        for (int k = 0; k < 4; ++k) {
            const __m128i pair = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i + 2 * k));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(y + i + 2 * k), pair);
            all[k] = _mm_or_si128(all[k], pair);
        }
    const __m128i both = _mm_or_si128(_mm_or_si128(all[0], all[1]), _mm_or_si128(all[2], all[3]));
    magnitudes = static_cast<uint64_t>(_mm_cvtsi128_si64(both)) |
                 static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(both, both)));
#endif
    for (; i < n; ++i) {
        y[i] = x[i];
        magnitudes |= std::bit_cast<uint64_t>(x[i]);
    }
    magnitudes &= ~(uint64_t{1} << 63);
    if (magnitudes >= std::bit_cast<uint64_t>(measScale::kLargeMagnitude)) return true;
    // The scaled records' range is symmetric: [1 / kLargeMagnitude, kLargeMagnitude].
    for (uint32_t j = 0; j < n; ++j)
        if (std::fabs(x[j]) >= 1.0 / measScale::kLargeMagnitude) return false;
    return true;
}

// 20 log10(line / reference) for a ratio beyond the range or below the
// normal doubles: the difference of the logarithms, but a line of 0 keeps
// its ratio's -inf.
double decibelsOutOfRange(double line, double ratio, double reference) {
    if (line == 0.0 && std::isfinite(ratio)) return 20 * std::log10(ratio);
    return 20 * (std::log10(line) - std::log10(reference));
}

// True when every ratio line[i] / reference is a normal double, as it is
// on every ordinary spectrum: the reference lies in [2^-500, 2^500] and the
// lines in [reference 2^-500, reference 2^500], bounds its products give
// exactly. The smallest line is held against the lower bound; the sum of
// the lines against the upper one, since no line exceeds the sum when all
// are positive, and a NaN or infinite line leaves the sum NaN or infinite.
// Four lanes of two lines side by side.
bool ratiosAreNormal(const double* line, uint32_t m, double reference) {
    if (!(reference >= 0x1p-500 && reference <= 0x1p500)) return false;
    const double inf = std::numeric_limits<double>::infinity();
    double smallest = inf;
    double sum = 0.0;
    uint32_t i = 0;
#ifdef __SSE2__
    __m128d least[4] = {_mm_set1_pd(inf), _mm_set1_pd(inf), _mm_set1_pd(inf), _mm_set1_pd(inf)};
    __m128d total[4] = {_mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd()};
    for (; i + 8 <= m; i += 8)
        for (int k = 0; k < 4; ++k) {
            const __m128d pair = _mm_loadu_pd(line + i + 2 * k);
            least[k] = _mm_min_pd(least[k], pair);
            total[k] = _mm_add_pd(total[k], pair);
        }
    const __m128d leastOfAll =
        _mm_min_pd(_mm_min_pd(least[0], least[1]), _mm_min_pd(least[2], least[3]));
    const __m128d totalOfAll =
        _mm_add_pd(_mm_add_pd(total[0], total[1]), _mm_add_pd(total[2], total[3]));
    smallest =
        std::min(_mm_cvtsd_f64(leastOfAll), _mm_cvtsd_f64(_mm_unpackhi_pd(leastOfAll, leastOfAll)));
    sum = _mm_cvtsd_f64(totalOfAll) + _mm_cvtsd_f64(_mm_unpackhi_pd(totalOfAll, totalOfAll));
#endif
    for (; i < m; ++i) {
        smallest = std::min(smallest, line[i]);
        sum += line[i];
    }
    return smallest >= reference * 0x1p-500 && sum <= reference * 0x1p500;
}

}  // namespace

void measDecibels(double* line, uint32_t m, double reference) {
    if (ratiosAreNormal(line, m, reference)) {
        for (uint32_t i = 0; i < m; ++i) line[i] = 20 * std::log10(line[i] / reference);
        return;
    }
    for (uint32_t i = 0; i < m; ++i) {
        const double ratio = line[i] / reference;
        // Nearly every ratio is a normal double; a NaN one fails the first test.
        if (!(ratio >= DBL_MIN) || ratio > DBL_MAX) [[unlikely]]
            line[i] = decibelsOutOfRange(line[i], ratio, reference);
        else
            line[i] = 20 * std::log10(ratio);
    }
}

uint32_t measSpectrumLines(uint32_t n) {
    if (n < 2) return 0;
    uint64_t lines = 1;
    while (lines * 2 < n) lines *= 2;
    return static_cast<uint32_t>(lines);
}

double measSpectrumLineSpacing(uint32_t n, double increment) {
    // As the transform gives it (measMath::amplitudePhaseSpectrumInPlace).
    const uint64_t length = 2 * static_cast<uint64_t>(measSpectrumLines(n));
    return 1.0 / (static_cast<double>(length) * increment);
}

int32_t measAmpSpectrum::recordRefusal(uint32_t n) {
    return n > (1u << 31) || measSpectrumLines(n) == 0 ? kSpectrumLengthInvalid : kSuccess;
}

double measAmpSpectrum::compute(const double* x, uint32_t n, double increment, double) {
    // N, the smallest power of two not below n.
    const uint64_t length = 2 * static_cast<uint64_t>(measSpectrumLines(n));
    if (const int32_t code = recordRefusal(n)) return fail(code);
    const uint32_t lines = static_cast<uint32_t>(length / 2);
    // The record, zero-padded, in a buffer the transform may overwrite: kept
    // for the next request, so that a steady request allocates nothing.
    if (transformed_.allocate(static_cast<uint32_t>(length)) != 0) return fail(kOutOfMemory);
    const bool mayBeExtreme = copyMayBeExtreme(x, n, transformed_.data);
    std::fill(transformed_.data + n, transformed_.data + length, 0.0);
    // A record at either end of the range is transformed at a scale near 1
    // (its butterflies and squared lines would overflow or vanish), and its
    // amplitudes scaled back.
    const measScale::RecordScale scale =
        mayBeExtreme ? measScale::RecordScale::forExtremeMagnitude(
                           measScale::largestMagnitude(transformed_.data, n))
                     : measScale::RecordScale{};
    if (scale.scales()) scale.scaleDown(transformed_.data, n);
    measAmpSpectrum* phase = dynamic_cast<measAmpSpectrum*>(dependency(30));
    if (phase == nullptr) return fail(kNotSupported);
    if (array.allocate(lines) != 0 || phase->array.allocate(lines) != 0) return fail(kOutOfMemory);
    array.count = phase->array.count = lines;
    double df = 0.0;
    const int32_t code = mapKernelStatus(measMath::amplitudePhaseSpectrumInPlace(
        transformed_.data, static_cast<long>(length), n, 1, array.data, phase->array.data, increment, &df));
    if (code != 0) return fail(code);
    if (scale.scales()) scale.scaleUp(array.data, lines);
    array.increment = phase->array.increment = df;
    array.firstX = phase->array.firstX = 0.0;
    return static_cast<double>(length);
}

double measPhaseSpectrum::compute(const double*, uint32_t, double, double) { return dependency(29)->getValue(); }

double measFFTFrequency::compute(const double*, uint32_t, double, double) {
    measAmpSpectrum* spectrum = dynamic_cast<measAmpSpectrum*>(dependency(29));
    if (spectrum == nullptr) return fail(kNotSupported);
    spectrum->getValue();
    if (status() != 0) return value;
    // A spectrum that counts its lines holds them: they are read in place.
    const uint32_t lines = spectrum->elementCount();
    if (lines <= 2) return fail(kSpectrumLengthInvalid);
    const double* line = spectrum->lines();
    uint32_t best = 1;
    double amplitude = line[1];
    for (uint32_t i = 2; i < lines; ++i) {
        const double a = line[i];
        if (a > amplitude) {
            amplitude = a;
            best = i;
        }
    }
    dependency(32)->setValue(&amplitude);
    return spectrum->xAt(best);
}

int32_t measDbConversion::recordRefusal(uint32_t n) {
    if (const int32_t code = dependency(67)->recordRefusal(n)) return code;
    return measSpectrumLines(n) <= 2 ? kSpectrumLengthInvalid : kSuccess;
}

double measDbConversion::compute(const double*, uint32_t, double, double) {
    computed = false;
    dependency(67)->getValue();
    if (status() != 0) return value;
    measArray& r = result();
    if (r.count == 0) return fail(kNoSamples);
    const double reference = dependency(32)->getValue();
    if (status() != 0) return value;
    if (reference == 0.0) return fail(kReferenceAmplitudeZero);
    if (r.data != nullptr) measDecibels(r.data, std::min(r.count, r.capacity), reference);
    return 1.0;
}
