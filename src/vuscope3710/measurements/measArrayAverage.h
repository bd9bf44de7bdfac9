// The running average of the waveforms (id 4016): its array holds the
// average, its value the number of waveforms averaged; clearing the
// statistics restarts it.
#pragma once

#include "baseMeas.h"

class measArrayAverage : public baseArrayMeas {
  public:
    uint32_t outputLength(uint32_t n) override;
    void resetStats() override;
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};
