// The running average of the waveforms (id 4016): its array holds the
// average, its value the number of waveforms averaged. Each waveform enters
// once, whether the average runs as a processing step or as a measurement:
// it is not one waveform per invalidation, so a computation again for the
// same waveform (after a change of settings, a request of the average after
// the step that holds it, the invalidation after each step) adds nothing and
// gives the average of the waveforms taken. Clearing the statistics restarts
// it with the record it computes over next, as the accumulating histograms
// restart: the current waveform as a measurement; as a step, the record the
// step receives at the next waveform (a request of it after the steps of the
// current waveform restarts it with the processed record).
#pragma once

#include "baseMeas.h"

class measArrayAverage : public baseArrayMeas {
  public:
    uint32_t outputLength(uint32_t n) override;
    // The average's spacing once a waveform is in it.
    double outputIncrement(uint32_t n, double increment) override;
    void resetStats() override;
    double compute(const double* data, uint32_t count, double increment, double firstX) override;

  private:
    // The waveform (measContext::waveformGeneration) last averaged in.
    uint64_t addedGeneration_ = 0;
};
