/*
 * Builds the unwindowed taps of a symmetric FIR filter by sampling the ideal sinc response around
 * the middle tap. The parameter check needs no buffer, so it can run alone; the design repeats it
 * first and leaves h untouched on refusal.
 */
#include "FirCoefficients.h"

#include <cmath>

namespace measMath {

long firCoefficientsRefusal(long type, long taps, double fs, double fLow, double fHigh) noexcept {
    // The unsigned cast makes a negative type huge, so one comparison rejects both ends.
    if (static_cast<unsigned long>(type) > bandStop) return kInvalidFilterType;
    const bool band = type == bandPass || type == bandStop;
    if (!band) fHigh = (fs / 2 + fLow) / 2;
    if (taps <= 0) return kOrderBelowOne;
    if (fLow > fs / 2 || fHigh > fs / 2) return kAboveNyquist;
    if (fs <= 0 || fLow <= 0) return kInvalidFrequencies;
    if (band && (fHigh <= 0 || fLow >= fHigh)) return kInvalidFrequencies;
    // Symmetric even-length taps force zero gain at fs/2, which these two types must pass.
    if ((type == highPass || type == bandStop) && taps % 2 == 0) return kEvenTaps;
    return kSuccess;
}

long firCoefficients(long type, long taps, double* h, double fs, double fLow,
                     double fHigh) noexcept {
    if (const long refusal = firCoefficientsRefusal(type, taps, fs, fLow, fHigh)) return refusal;
    const bool band = type == bandPass || type == bandStop;
    if (!band) fHigh = (fs / 2 + fLow) / 2;

    const double wl = 2 * kPi * fLow / fs;
    const double wh = 2 * kPi * fHigh / fs;
    // Offset of tap 0 from the centre: 5 taps start at -2, 4 at -1.5.
    const double t0 = -static_cast<double>(taps - 1) / 2.0;
    double al = wl * t0;
    double ah = wh * t0;
    double pit = kPi * t0;
    // Stops before the centre, where pit would be 0 and the quotient 0/0.
    for (long i = 0; i < taps / 2; ++i) {
        double v = 0.0;
        switch (type) {
            case lowPass: v = std::sin(al) / pit; break;
            case highPass: v = -std::sin(al) / pit; break;
            case bandPass: v = (std::sin(ah) - std::sin(al)) / pit; break;
            default: v = (std::sin(al) - std::sin(ah)) / pit; break;
        }
        h[i] = v;
        h[taps - 1 - i] = v;
        al += wl;
        ah += wh;
        pit += kPi;
    }
    if (taps % 2 == 1) {
        // The sinc's limit at offset 0: fs 1000 and fLow 100 give 0.2 for low-pass, 0.8 for
        // high-pass.
        double centre = 0.0;
        switch (type) {
            case lowPass: centre = wl / kPi; break;
            case highPass: centre = 1 - wl / kPi; break;
            case bandPass: centre = (wh - wl) / kPi; break;
            default: centre = 1 - (wh - wl) / kPi; break;
        }
        h[(taps - 1) / 2] = centre;
    }
    return kSuccess;
}

}  // namespace measMath
