/*
 * Computes Butterworth and Chebyshev filters as chains of first-, second- or fourth-order
 * sections. The public functions go through a parameter check, after which lowHighSections or
 * bandSections derives each section from the prototype's poles and hands it to a callback. That
 * callback either filters the array at once (RunSections) or stores the section in an IirChain, so
 * both uses get identical coefficients in the same order. The checks have to come first, because
 * the design divides by the order and by terms that vanish at zero ripple.
 */
#include "IirFilters.h"

#include <cmath>

#include "IirResponse.h"

namespace measMath {
namespace {

// y[i] = b0 x[i] + ... + bP x[i-P] + c1 y[i-1] + ... + cP y[i-P], run from
// rest over the values of x into v (which may be x); c[0] is unused.
template <int P>
void runSection(const double* x, double* v, long n, const double (&b)[5], const double (&c)[5]) {
    double xh[P] = {};  // xh[j] = x[i-1-j]
    double yh[P] = {};  // yh[j] = y[i-1-j]
    for (long i = 0; i < n; ++i) {
        // Kept in a local because v[i] may be the same element as x[i], and the history needs the
        // unfiltered input.
        const double xi = x[i];
        double out = b[0] * xi;
        for (int j = 0; j < P; ++j) out += b[j + 1] * xh[j] + c[j + 1] * yh[j];
        // Shifts from the oldest entry down, as the other direction would copy the newest value
        // into every slot. For P = 1 nothing shifts.
        for (int j = P - 1; j > 0; --j) {
            xh[j] = xh[j - 1];
            yh[j] = yh[j - 1];
        }
        xh[0] = xi;
        yh[0] = out;
        v[i] = out;
    }
}

// The pole shape of a design: Butterworth is sh = 1 and q = 1 with no gain
// correction; Chebyshev derives sh, ch and G from the ripple.
struct Prototype {
    long order;
    bool chebyshev;
    double G = 1.0;
    double sh = 1.0;
    double ch = 1.0;

    Prototype(long n, bool isChebyshev, double rippleDb) : order(n), chebyshev(isChebyshev) {
        if (!chebyshev) return;
        // G is the ripple as a power ratio and r is exp(asinh(1/eps)/N), so sh and ch are the
        // hyperbolic sine and cosine that squeeze the pole circle into an ellipse. For 3 dB and N
        // = 2: G = 1.995, r = 1.555, sh = 0.456, ch = 1.099. A ripple of 0 would make eps 0 and
        // divide by it.
        G = std::pow(10.0, 0.1 * rippleDb);
        const double eps = std::sqrt(G - 1.0);
        const double r = std::pow((std::sqrt(G) + 1.0) / eps, 1.0 / static_cast<double>(order));
        sh = (r - 1.0 / r) / 2.0;
        ch = (r + 1.0 / r) / 2.0;
    }
    // Squared distance of the pole (sh cos theta, ch sin theta) from the origin, written with the
    // double angle; on the Butterworth circle it is 1.
    double q(double theta) const {
        if (!chebyshev) return 1.0;
        return (sh * sh + ch * ch + std::cos(2.0 * theta) * (sh * sh - ch * ch)) / 2.0;
    }
    // An even-order Chebyshev response sits at the bottom of its ripple at the passband's
    // reference frequency, so its gain there must be 1/sqrt(G) for the peaks to stay at 1.
    bool evenChebyshev() const { return chebyshev && order % 2 == 0; }
    // Calls pair(k, theta) for the pole pairs k = 1 .. floor(N/2).
    template <typename Pair>
    void forEachPair(Pair pair) const {
        // Angles start just past pi/2 and stay below pi, so cos(theta) is negative and the poles
        // are stable. N = 4 gives 5pi/8 and 7pi/8; N = 3 gives 2pi/3, and its real pole at pi is
        // left to the caller.
        const double step = kPi / static_cast<double>(order);
        double theta = (kPi + step) / 2.0;
        for (long k = 1; k <= order / 2; ++k) {
            pair(k, theta);
            theta += step;
        }
    }
};

// The order of the tests decides which status is returned when several arguments are bad. A
// cut-off of exactly fs/2 is accepted.
long checkLowHigh(long n, long order, double fs, double fc, bool chebyshev, double rippleDb) {
    if (n <= 0) return kCountNotPositive;
    if (order <= 0) return kOrderBelowOne;
    if (fc <= 0 || fs <= 0) return kInvalidFrequencies;
    if (chebyshev && rippleDb <= 0) return kRippleNotPositive;
    if (fc > fs / 2) return kAboveNyquist;
    return kSuccess;
}

long checkBand(long n, long order, double fs, double fLow, double fHigh, bool chebyshev,
               double rippleDb) {
    if (n <= 0) return kCountNotPositive;
    if (order <= 0) return kOrderBelowOne;
    if (fLow <= 0 || fHigh <= 0 || fs <= 0) return kInvalidFrequencies;
    if (chebyshev && rippleDb <= 0) return kRippleNotPositive;
    if (fLow >= fHigh) return kInvalidFrequencies;
    // fLow needs no test of its own here, being already known to lie below fHigh.
    if (fHigh > fs / 2) return kAboveNyquist;
    return kSuccess;
}

// Calls section(width, b, c) for each section of a low- or high-pass
// design in the order the chain runs them.
template <typename Section>
void lowHighSections(long order, double fs, double fc, bool chebyshev, double rippleDb, bool high,
                     Section section) {
    const Prototype proto(order, chebyshev, rippleDb);
    const double T = std::tan(kPi * fc / fs);
    const double sh = proto.sh;
    // The real pole at -sh becomes a first-order section, run before the pairs. The entries of c
    // are added as feedback, so their signs are opposite to those of a denominator.
    if (order % 2 == 1) {
        double b[5] = {};
        double c[5] = {};
        if (high) {
            c[1] = (sh - T) / (sh + T);
            b[0] = sh / (sh + T);
            b[1] = -b[0];
        } else {
            const double u = T * sh;
            c[1] = (1 - u) / (1 + u);
            b[0] = u / (1 + u);
            b[1] = b[0];
        }
        section(1, b, c);
    }
    // section is captured by reference because RunSections changes its own x after the first
    // section, and that change must last across the pairs.
    proto.forEachPair([&](long k, double theta) {
        // The even-order correction belongs to the whole filter, so only the first pair carries
        // it: 3 dB of ripple gives g = 0.708.
        const double g = k == 1 && proto.evenChebyshev() ? 1.0 / std::sqrt(proto.G) : 1.0;
        const double q = proto.q(theta);
        const double cosTheta = std::cos(theta);
        double b[5] = {};
        double c[5] = {};
        if (high) {
            // High-pass replaces s by T/s, which leaves q on the squared term; the double zero at
            // z = 1 blocks a constant input.
            const double R = q;
            const double E = R - 2 * sh * T * cosTheta + T * T;
            c[1] = 2 * (R - T * T) / E;
            c[2] = -(R + 2 * sh * T * cosTheta + T * T) / E;
            b[0] = g * (R / E);
            b[1] = -2 * b[0];
            b[2] = b[0];
        } else {
            // Low-pass scales the poles by T instead, and the double zero moves to z = -1, the
            // Nyquist frequency.
            const double u = T * sh;
            const double R = T * T * q;
            const double D = 1 - 2 * u * cosTheta + R;
            c[1] = (2 - 2 * R) / D;
            c[2] = -(1 + 2 * u * cosTheta + R) / D;
            b[0] = g * (R / D);
            b[1] = 2 * b[0];
            b[2] = b[0];
        }
        section(2, b, c);
    });
}

// The same for a band design; its output is then multiplied by the gain
// that this returns.
template <typename Section>
double bandSections(long order, double fs, double fLow, double fHigh, bool chebyshev,
                    double rippleDb, bool stop, Section section) {
    const Prototype proto(order, chebyshev, rippleDb);
    const double Th = std::tan(kPi * fHigh / fs);
    const double Tl = std::tan(kPi * fLow / fs);
    const double B = Th - Tl;
    const double P = Th * Tl;
    const double sh = proto.sh;
    if (order % 2 == 1) {
        double s = B;
        // The pole distance widens the band term in a band-pass but divides it in a band-stop,
        // whose substitution is the reciprocal one.
        if (chebyshev && order > 1) s = stop ? B / sh : sh * B;
        const double D = 1 + P + s;
        double b[5] = {};
        double c[5] = {};
        c[1] = 2 * (1 - P) / D;
        c[2] = -(1 + P - s) / D;
        if (stop) {
            b[0] = (1 + P) / D;
            b[1] = -2 * (1 - P) / D;
            b[2] = b[0];
        } else {
            b[0] = s / D;
            b[2] = -b[0];
        }
        section(2, b, c);
    }
    proto.forEachPair([&](long, double theta) {
        const double q = proto.q(theta);
        const double cosTheta = std::cos(theta);
        // Each pole pair turns into the quartic s^4 + u s^3 + Q s^2 + P u s + P^2. The band-stop
        // form comes out with a leading q, and dividing by it gives the u / q and B * B / q below.
        double u = -2 * sh * B * cosTheta;
        double Q = 0.0;
        if (stop) {
            u /= q;
            Q = 2 * P + B * B / q;
        } else {
            Q = 2 * P + B * B * q;
        }
        // The quartic at s = 1, by which all coefficients are divided; c[4] holds its negated
        // value at s = -1, where the odd powers change sign.
        const double D = 1 + u + Q + P * u + P * P;
        const double u1 = u * (1 - P);
        double b[5] = {};
        double c[5] = {};
        c[1] = (2 * u1 + 4 - 4 * P * P) / D;
        c[2] = (2 * Q - 6 - 6 * P * P) / D;
        c[3] = (4 - 2 * u1 - 4 * P * P) / D;
        c[4] = -(1 - u + Q - P * u + P * P) / D;
        if (stop) {
            // The numerator is the square of (1 + P) - 2(1 - P)z^-1 + (1 + P)z^-2, a double notch
            // at the centre where tan(pi f / fs) = sqrt(P).
            b[0] = (1 + P) * (1 + P) / D;
            b[1] = -4 * (1 - P * P) / D;
            b[2] = (6 - 4 * P + 6 * P * P) / D;
            b[3] = b[1];
            b[4] = b[0];
        } else {
            // Double zeros at both z = 1 and z = -1 leave b[1] and b[3] at 0.
            const double K = B * B * q;
            b[0] = K / D;
            b[2] = -2 * b[0];
            b[4] = b[0];
        }
        section(4, b, c);
    });
    // Unlike the low- and high-pass design, the correction is not folded into a section, so each
    // user of the sections has to apply it.
    return proto.evenChebyshev() ? 1.0 / std::sqrt(proto.G) : 1.0;
}

// Runs the sections of a design one after the other into v, each with the
// plain filter's loop for its width: the first over the samples x, each
// later one in place over the values before it (a design has one section
// at least).
struct RunSections {
    const double* x;
    double* v;
    long n;
    void operator()(long width, const double (&b)[5], const double (&c)[5]) {
        if (width == 1)
            runSection<1>(x, v, n, b, c);
        else if (width == 2)
            runSection<2>(x, v, n, b, c);
        else
            runSection<4>(x, v, n, b, c);
        // From here on the input is the previous section's output; without this, each section
        // would filter the original samples again and overwrite v.
        x = v;
    }
};

long lowHighFilter(const double* x, long n, long order, double* y, double fs, double fc,
                   bool chebyshev, double rippleDb, bool high) {
    // A failed check returns before y is written.
    if (const long status = checkLowHigh(n, order, fs, fc, chebyshev, rippleDb)) return status;
    lowHighSections(order, fs, fc, chebyshev, rippleDb, high, RunSections{x, y, n});
    return kSuccess;
}

long bandFilter(const double* x, long n, long order, double* y, double fs, double fLow,
                double fHigh, bool chebyshev, double rippleDb, bool stop) {
    if (const long status = checkBand(n, order, fs, fLow, fHigh, chebyshev, rippleDb))
        return status;
    const double gain =
        bandSections(order, fs, fLow, fHigh, chebyshev, rippleDb, stop, RunSections{x, y, n});
    // Exactly 1.0 except for an even-order Chebyshev design, so other designs skip this extra
    // pass.
    if (gain != 1.0)
        for (long i = 0; i < n; ++i) y[i] *= gain;
    return kSuccess;
}

// The sections of the design that the filter function of type runs.
long chainOf(long type, long order, double fs, double fLow, double fHigh, bool chebyshev,
             double rippleDb, IirChain& chain) {
    const bool band = type == bandPass || type == bandStop;
    if (type < lowPass || type > bandStop) return kInvalidFilterType;
    // No samples are involved here, so a count of 1 satisfies the check of n. Low- and high-pass
    // ignore fHigh.
    const long check = band ? checkBand(1, order, fs, fLow, fHigh, chebyshev, rippleDb)
                            : checkLowHigh(1, order, fs, fLow, chebyshev, rippleDb);
    if (check != kSuccess) return check;
    // Must precede the design, since reserve resets count and gain. Order 5 emits 3 sections and
    // gets room for 4.
    if (!chain.reserve((order + 1) / 2 + 1)) return kAllocationFailed;
    const auto add = [&](long width, const double(&b)[5], const double(&c)[5]) {
        chain.add(width, b, c);
    };
    if (band)
        chain.gain =
            bandSections(order, fs, fLow, fHigh, chebyshev, rippleDb, type == bandStop, add);
    else
        lowHighSections(order, fs, fLow, chebyshev, rippleDb, type == highPass, add);
    return kSuccess;
}

}  // namespace

// The public functions differ just in the flags they pass on. The Butterworth ones give a ripple
// of 0.0, which is neither checked nor used when the chebyshev flag is false.
long butterworthLowPass(const double* x, long n, long order, double* y, double fs,
                        double fc) noexcept {
    return lowHighFilter(x, n, order, y, fs, fc, false, 0.0, false);
}
long butterworthHighPass(const double* x, long n, long order, double* y, double fs,
                         double fc) noexcept {
    return lowHighFilter(x, n, order, y, fs, fc, false, 0.0, true);
}
long butterworthBandPass(const double* x, long n, long order, double* y, double fs,
                         double fLow, double fHigh) noexcept {
    return bandFilter(x, n, order, y, fs, fLow, fHigh, false, 0.0, false);
}
long butterworthBandStop(const double* x, long n, long order, double* y, double fs,
                         double fLow, double fHigh) noexcept {
    return bandFilter(x, n, order, y, fs, fLow, fHigh, false, 0.0, true);
}
long chebyshevLowPass(const double* x, long n, long order, double* y, double fs, double fc,
                      double rippleDb) noexcept {
    return lowHighFilter(x, n, order, y, fs, fc, true, rippleDb, false);
}
long chebyshevHighPass(const double* x, long n, long order, double* y, double fs, double fc,
                       double rippleDb) noexcept {
    return lowHighFilter(x, n, order, y, fs, fc, true, rippleDb, true);
}
long chebyshevBandPass(const double* x, long n, long order, double* y, double fs,
                       double fLow, double fHigh, double rippleDb) noexcept {
    return bandFilter(x, n, order, y, fs, fLow, fHigh, true, rippleDb, false);
}
long chebyshevBandStop(const double* x, long n, long order, double* y, double fs,
                       double fLow, double fHigh, double rippleDb) noexcept {
    return bandFilter(x, n, order, y, fs, fLow, fHigh, true, rippleDb, true);
}

// Takes the same design path as the filters above, so the chain matches what they run, including a
// band design's separate gain.
long butterworthChain(long type, long order, double fs, double fLow, double fHigh,
                      IirChain& chain) noexcept {
    return chainOf(type, order, fs, fLow, fHigh, false, 0.0, chain);
}
long chebyshevChain(long type, long order, double fs, double fLow, double fHigh, double rippleDb,
                    IirChain& chain) noexcept {
    return chainOf(type, order, fs, fLow, fHigh, true, rippleDb, chain);
}

}  // namespace measMath
