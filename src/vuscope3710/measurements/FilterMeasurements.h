// The filter measurements: Butterworth, Chebyshev and Bessel IIR filters with
// their transient dropped (ids 4017, 4018, 4022) and the windowed FIR filter
// (id 4021). They write into the result descriptor like the other direct
// writers.
#pragma once

#include "ArrayMeasurements.h"

namespace measMath {
struct IirChain;
}

class measButterworthFilter : public measDirectWriter {
  public:
    // trunc((1 - transient percent / 100) * n).
    uint32_t outputLength(uint32_t n) override;
    // A record whose transient leaves no value.
    int32_t recordRefusal(uint32_t n) override;
    // The design's refusal of the frequencies at the rate 1 / increment.
    int32_t spacingRefusal(double increment) override;
    double compute(const double* data, uint32_t count, double increment, double firstX) override;

  protected:
    // Filters the n samples into y with the design of this class; a kernel status.
    virtual long filter(const double* x, long n, double* y, double fs, double fLow, double fHigh);
    // The sections of that design, for the response to samples beyond the
    // plain range; a kernel status.
    virtual long sections(measMath::IirChain& chain, double fs, double fLow, double fHigh);
};

class measChebyshevFilter : public measButterworthFilter {
  protected:
    long filter(const double* x, long n, double* y, double fs, double fLow, double fHigh) override;
    long sections(measMath::IirChain& chain, double fs, double fLow, double fHigh) override;
};

class measBesselFilter : public measButterworthFilter {
  protected:
    long filter(const double* x, long n, double* y, double fs, double fLow, double fHigh) override;
    long sections(measMath::IirChain& chain, double fs, double fLow, double fHigh) override;
};

class measFIRFilter : public measDirectWriter {
  public:
    // n - taps + 1 (0 when the taps outnumber n + 1).
    uint32_t outputLength(uint32_t n) override;
    // No tap, or more taps than the record (which leaves no value).
    int32_t recordRefusal(uint32_t n) override;
    // The coefficients' refusal of the frequencies at the rate 1 / increment,
    // then a window code not one of the six.
    int32_t spacingRefusal(double increment) override;
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};
