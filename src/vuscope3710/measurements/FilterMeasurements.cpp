#include "FilterMeasurements.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "ArrayKernels.h"
#include "FirCoefficients.h"
#include "IirCascade.h"
#include "IirFilters.h"
#include "IirResponse.h"
#include "MeasStatus.h"
#include "RecordScale.h"
#include "Windows.h"
#include "measContext.h"

using namespace measLibStatus;

namespace {

struct Band {
    double low;
    double high;
};

// Low- and high-pass use the cut-off; band filters the centre +- width/2.
Band bandOf(const measSettings& s) {
    if (s.filterType == measMath::lowPass || s.filterType == measMath::highPass)
        return {s.filterCutoffFrequency, s.filterCutoffFrequency};
    return {s.filterCenterFrequency - s.filterWidth / 2, s.filterCenterFrequency + s.filterWidth / 2};
}

std::unique_ptr<double[]> scratch(uint64_t n) {
    return std::unique_ptr<double[]>(new (std::nothrow) double[n]);
}

struct FirWindow {
    int32_t code;
    long (*kernel)(double*, long) noexcept;
};

constexpr FirWindow kFirWindows[] = {
    {409, measMath::hanningWindow}, {410, measMath::flatTopWindow}, {420, measMath::hammingWindow},
    {423, measMath::triangleWindow}, {424, measMath::blackmanWindow},
};

// The window of a code; null for none of the five.
const FirWindow* firWindowOf(int32_t code) {
    const FirWindow* window = std::find_if(std::begin(kFirWindows), std::end(kFirWindows),
                                           [&](const FirWindow& fw) { return fw.code == code; });
    return window == std::end(kFirWindows) ? nullptr : window;
}

using measScale::RecordScale;

// Filters count samples of x into y at scale: the samples scaled down into
// y, filtered there in place, the values scaled back up.
template <typename Run>
long filterAtScale(const RecordScale& scale, const double* x, uint32_t count, double* y, Run& run) {
    for (uint32_t i = 0; i < count; ++i) y[i] = scale.down(x[i]);
    const long kernel = run(y, count, y);
    if (kernel == 0) scale.scaleUp(y, count);
    return kernel;
}

// The samples beyond the plain range set to 0, in a copy; false when x holds none.
bool withoutExtremeSamples(const double* x, uint32_t n, double* z) {
    bool any = false;
    for (uint32_t i = 0; i < n; ++i) {
        const bool extreme = measMath::beyondPlainRange(x[i]);
        z[i] = extreme ? 0.0 : x[i];
        any = any || extreme;
    }
    return any;
}

// Filters the n samples of x into y (n values) with run(input, count,
// output), a chain of recursive sections (sections(chain) gives them) that
// may work in place. Plainly, unless the record reaches an end of the range
// of doubles:
// - A record whose every magnitude lies below 2^-256 is filtered with its
//   largest brought near 1, for its values would lose their bits below the
//   normal doubles; so are the samples before a first sample beyond 2^256
//   when all of them lie below 2^-256 (the values before that sample are
//   those of the samples before it alone).
// - A value lost to an overflow (ahead of it, every sample finite) means
//   samples beyond 2^256: the record is filtered again with them set to 0,
//   which gives the ordinary record's values bit for bit, and their
//   response, filtered apart and kept to its relative precision as it
//   decays, is added to each value at its true scale. A value that no such
//   sample reaches, or where the response lies below half an ulp, is the
//   plain filter's.
// A state that overflowed stays non-finite (every state value takes part
// in each later sum), so a finite last value means that none overflowed:
// an ordinary record costs the plain run and a look at its first samples.
template <typename Run, typename Sections>
long filterRecord(const double* x, uint32_t n, double* y, Run run, Sections sections) {
    // The samples up to the first at or above 2^-256 (NaN passes), and
    // their largest magnitude.
    uint32_t first = 0;
    double largest = 0.0;
    for (; first < n; ++first) {
        const double a = std::fabs(x[first]);
        if (a >= measScale::kSmallResult) break;
        largest = a > largest ? a : largest;
    }
    if (first == n) {
        const RecordScale small = RecordScale::forExtremeMagnitude(largest);
        return small.scales() ? filterAtScale(small, x, n, y, run) : run(x, n, y);
    }
    long kernel = run(x, n, y);
    if (kernel != 0) return kernel;
    // (largest, when not 0, lies below 2^-256: that scale applies.)
    const bool tinyPrefix = largest > 0.0 && measMath::beyondPlainRange(x[first]);
    if (!std::isfinite(y[n - 1])) {
        uint32_t lost = 0;
        while (std::isfinite(y[lost])) ++lost;
        bool finite = true;
        for (uint32_t i = 0; i <= lost && finite; ++i) finite = std::isfinite(x[i]);
        if (finite) {
            std::unique_ptr<double[]> ordinary = scratch(n);
            if (!ordinary) return measMath::kAllocationFailed;
            if (withoutExtremeSamples(x, n, ordinary.get())) {
                kernel = run(ordinary.get(), n, y);
                if (kernel != 0) return kernel;
                measMath::IirChain chain;
                kernel = sections(chain);
                if (kernel == 0) kernel = measMath::addExtremeResponse(chain, x, n, y);
                if (kernel != 0) return kernel;
            }
        }
    }
    return tinyPrefix ? filterAtScale(RecordScale::forExtremeMagnitude(largest), x, first, y, run)
                      : 0;
}

}  // namespace

uint32_t measButterworthFilter::outputLength(uint32_t n) {
    const double kept = std::trunc((1 - 0.01 * settings().filterTransientPercent) * n);
    return kept > 0 ? static_cast<uint32_t>(std::min<double>(kept, n)) : 0;
}

int32_t measButterworthFilter::recordRefusal(uint32_t n) {
    return outputLength(n) == 0 ? kNoSamples : kSuccess;
}

int32_t measButterworthFilter::spacingRefusal(double increment) {
    const Band band = bandOf(settings());
    measMath::IirChain chain;
    return mapKernelStatus(sections(chain, 1.0 / increment, band.low, band.high));
}

double measButterworthFilter::compute(const double* x, uint32_t n, double increment, double firstX) {
    if (const int32_t code = recordRefusal(n)) {
        startResult(0, firstX, increment);
        return fail(code);
    }
    const uint32_t m = outputLength(n);
    const uint32_t count = startResult(m, firstX + (n - m) * increment, increment);
    double* out = result().data;
    // The filter writes n values: straight into the result when all of them are kept.
    std::unique_ptr<double[]> temporary;
    double* y = out;
    if (out == nullptr || count != n) {
        temporary = scratch(n);
        if (!temporary) return fail(kOutOfMemory);
        y = temporary.get();
    }
    const Band band = bandOf(settings());
    const double fs = 1.0 / increment;
    const long kernel = filterRecord(
        x, n, y,
        [&](const double* input, uint32_t samples, double* output) {
            return filter(input, samples, output, fs, band.low, band.high);
        },
        [&](measMath::IirChain& chain) { return sections(chain, fs, band.low, band.high); });
    if (kernel != 0) return fail(mapKernelStatus(kernel));
    // The first n - m values are the transient; the result's first values follow it.
    if (y != out && count > 0) std::copy_n(y + (n - m), count, out);
    return 1.0;
}

long measButterworthFilter::filter(const double* x, long n, double* y, double fs, double fLow, double fHigh) {
    const measSettings& s = settings();
    switch (s.filterType) {
        case measMath::lowPass: return measMath::butterworthLowPass(x, n, s.filterOrder, y, fs, fLow);
        case measMath::highPass: return measMath::butterworthHighPass(x, n, s.filterOrder, y, fs, fLow);
        case measMath::bandPass: return measMath::butterworthBandPass(x, n, s.filterOrder, y, fs, fLow, fHigh);
        case measMath::bandStop: return measMath::butterworthBandStop(x, n, s.filterOrder, y, fs, fLow, fHigh);
        default: return measMath::kInvalidFilterType;
    }
}

long measButterworthFilter::sections(measMath::IirChain& chain, double fs, double fLow,
                                     double fHigh) {
    const measSettings& s = settings();
    return measMath::butterworthChain(s.filterType, s.filterOrder, fs, fLow, fHigh, chain);
}

long measChebyshevFilter::sections(measMath::IirChain& chain, double fs, double fLow,
                                   double fHigh) {
    const measSettings& s = settings();
    return measMath::chebyshevChain(s.filterType, s.filterOrder, fs, fLow, fHigh, s.filterRipple,
                                    chain);
}

long measBesselFilter::sections(measMath::IirChain& chain, double fs, double fLow, double fHigh) {
    const measSettings& s = settings();
    measMath::iirCascade* cascade = measMath::newCascade(s.filterType, s.filterOrder);
    if (cascade == nullptr) return measMath::kAllocationFailed;
    long kernel = measMath::designBessel(cascade, fs, fLow, fHigh);
    if (kernel == 0) kernel = measMath::cascadeChain(cascade, chain);
    measMath::freeCascade(cascade);
    return kernel;
}

long measChebyshevFilter::filter(const double* x, long n, double* y, double fs, double fLow, double fHigh) {
    const measSettings& s = settings();
    const double ripple = s.filterRipple;
    switch (s.filterType) {
        case measMath::lowPass: return measMath::chebyshevLowPass(x, n, s.filterOrder, y, fs, fLow, ripple);
        case measMath::highPass: return measMath::chebyshevHighPass(x, n, s.filterOrder, y, fs, fLow, ripple);
        case measMath::bandPass:
            return measMath::chebyshevBandPass(x, n, s.filterOrder, y, fs, fLow, fHigh, ripple);
        case measMath::bandStop:
            return measMath::chebyshevBandStop(x, n, s.filterOrder, y, fs, fLow, fHigh, ripple);
        default: return measMath::kInvalidFilterType;
    }
}

long measBesselFilter::filter(const double* x, long n, double* y, double fs, double fLow, double fHigh) {
    const measSettings& s = settings();
    measMath::iirCascade* cascade = measMath::newCascade(s.filterType, s.filterOrder);
    if (cascade == nullptr) return measMath::kAllocationFailed;
    long kernel = measMath::designBessel(cascade, fs, fLow, fHigh);
    if (kernel == 0) kernel = measMath::cascadeFilter(x, n, cascade, y);
    measMath::freeCascade(cascade);
    return kernel;
}

uint32_t measFIRFilter::outputLength(uint32_t n) {
    const uint64_t taps = static_cast<uint32_t>(settings().filterTaps);
    return taps <= uint64_t{n} + 1 ? static_cast<uint32_t>(n - taps + 1) : 0;
}

int32_t measFIRFilter::recordRefusal(uint32_t n) {
    const uint64_t taps = static_cast<uint32_t>(settings().filterTaps);
    return taps == 0 || taps > uint64_t{n} ? kKernelTapsInvalid : kSuccess;
}

int32_t measFIRFilter::spacingRefusal(double increment) {
    const measSettings& s = settings();
    const Band band = bandOf(s);
    const long taps = static_cast<long>(static_cast<uint32_t>(s.filterTaps));
    if (const long kernel =
            measMath::firCoefficientsRefusal(s.filterType, taps, 1.0 / increment, band.low, band.high))
        return mapKernelStatus(kernel);
    return firWindowOf(s.firFilterWindow) != nullptr || s.firFilterWindow == 0 ? kSuccess
                                                                              : kFirWindowInvalid;
}

double measFIRFilter::compute(const double* x, uint32_t n, double increment, double firstX) {
    const measSettings& s = settings();
    const uint64_t taps = static_cast<uint32_t>(s.filterTaps);
    if (const int32_t code = recordRefusal(n)) {
        startResult(0, firstX, increment);
        return fail(code);
    }
    const uint32_t m = outputLength(n);
    const uint32_t count = startResult(m, firstX + static_cast<double>(taps - 1) * increment, increment);
    const uint64_t full = n + taps - 1;
    double* out = result().data;
    std::unique_ptr<double[]> temporary;
    double* y = out;
    if (out == nullptr || result().capacity < full) {
        temporary = scratch(full);
        if (!temporary) return fail(kOutOfMemory);
        y = temporary.get();
    }
    std::unique_ptr<double[]> h = scratch(taps);
    std::unique_ptr<double[]> w = scratch(taps);
    if (!h || !w) return fail(kOutOfMemory);
    const Band band = bandOf(s);
    long kernel = measMath::firCoefficients(s.filterType, static_cast<long>(taps), h.get(), 1.0 / increment,
                                            band.low, band.high);
    if (kernel != 0) return fail(mapKernelStatus(kernel));
    std::fill_n(w.get(), taps, 1.0);
    if (s.firFilterWindow != 0) {
        const FirWindow* window = firWindowOf(s.firFilterWindow);
        if (window == nullptr) return fail(kFirWindowInvalid);
        // One tap has no window values: it stays unwindowed.
        if (taps > 1) window->kernel(w.get(), static_cast<long>(taps - 1));
    }
    w[taps - 1] = w[0];
    for (uint64_t i = 0; i < taps; ++i) h[i] *= w[i];
    kernel = measMath::convolve(x, n, h.get(), static_cast<long>(taps), y);
    if (kernel != 0) return fail(mapKernelStatus(kernel));
    const uint64_t start = context->impulseMode ? 0 : taps - 1;
    if (count > 0) std::memmove(out, y + start, count * sizeof(double));
    return 1.0;
}
