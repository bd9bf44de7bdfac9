// Resampling by polynomial interpolation (id 4011): factor times more values
// between the centres of the first and the last window of order + 1 samples.
#pragma once

#include "ArrayMeasurements.h"

class measPolyInterpolate : public measDirectWriter {
  public:
    // trunc(n * factor); 0 with status 14 when that exceeds the result
    // length the driver states (VUSCOPE_VAL_MEAS_INTERPOLATION_RESULT_LENGTH_MAX).
    uint32_t outputLength(uint32_t n) override;
    // Each value is the polynomial through the order + 1 samples whose window
    // is centred nearest to it, in the barycentric form (EquispacedInterpolator).
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};
