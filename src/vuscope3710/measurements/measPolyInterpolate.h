// Resampling by polynomial interpolation (id 4011): factor times more values
// between the centres of the first and the last window of order + 1 samples.
#pragma once

#include "ArrayMeasurements.h"

class measPolyInterpolate : public measDirectWriter {
  public:
    // trunc(n * factor); 0 with status 14 when that exceeds the result
    // length the driver states (VUSCOPE_VAL_MEAS_INTERPOLATION_RESULT_LENGTH_MAX).
    uint32_t outputLength(uint32_t n) override;
    // An order that leaves no window range: order + 1 samples or more than n.
    int32_t recordRefusal(uint32_t n) override;
    // The values' spacing: (last - first) / (n factor - 1) of the window centres.
    double outputIncrement(uint32_t n, double increment) override;
    // Each value is the polynomial through the order + 1 samples whose window
    // is centred nearest to it, in the barycentric form (EquispacedInterpolator).
    // Its position in sample steps comes from the value's time and the
    // window's first sample time, each rounded to a double: an error of up
    // to about eps * T / increment samples (eps = 2^-52, T the largest
    // |time| of the record, |firstX| + n * increment), which Neville's
    // scheme on the same times has too. Each value is the polynomial at its
    // nominal position within about 2 eps * T / increment of the window's
    // largest magnitude, and agrees with Neville's within 1e-12 + 4 eps * T /
    // increment of it (noise of orders 3 to 100, 10^5 to 10^6 samples of
    // 0.8 to 1 ns: up to 5.6e-10, where Neville's is up to 3.4e-10 from the
    // polynomial; 1.25e-12 on short records of coarse increments).
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};
