// The two generic measurement classes: an exploiter holds a value its source
// (dependency 61) delivers; a difference subtracts dependency 63 from 62.
#pragma once

#include "baseMeas.h"

class measExploiter : public baseMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

class measDifference : public baseMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
    // The value of dependency 62, for a user that needs the ends of a
    // difference beyond the range of doubles.
    double minuend();
};
