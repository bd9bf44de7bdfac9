// The two generic measurement classes: an exploiter holds a value its source
// (dependency 61) delivers; a difference subtracts dependency 63 from 62.
// measUnavailable stands for a measurement class this library does not
// compute yet: it answers 6, never a made-up value.
#pragma once

#include "baseMeas.h"

class measExploiter : public baseMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

class measDifference : public baseMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

class measUnavailable : public baseMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};
