// Resampling by polynomial interpolation (id 4011): factor times more values
// between the centres of the first and the last window of order + 1 samples.
#pragma once

#include "ArrayMeasurements.h"

class measPolyInterpolate : public measDirectWriter {
  public:
    // trunc(n * factor).
    uint32_t outputLength(uint32_t n) override;
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};
