// The running average of the waveforms (id 4016): its array holds the
// average, its value the number of waveforms averaged. Each acquired record
// (measContext::recordKey) enters once, in the order taken, whether the
// average runs as a processing step or as a measurement; as a step it takes
// records only while the steps run, so that a request of it answers the
// average the steps hold. A new input of a record of the current acquisition
// (a fetch again, the steps run again, a new window) replaces the one the
// record gave: the average is then taken again over the records, its length
// the least of theirs. Clearing the statistics restarts it with the current
// record alone (when it took it); each later record enters once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "baseMeas.h"
#include "measRunningRecords.h"

class measArrayAverage : public baseArrayMeas {
  public:
    uint32_t outputLength(uint32_t n) override;
    // The average's spacing once a waveform is in it.
    double outputIncrement(uint32_t n, double increment) override;
    void resetStats() override;
    double compute(const double* data, uint32_t count, double increment, double firstX) override;

  private:
    // A record as it entered.
    struct Record {
        std::unique_ptr<double[]> values;
        uint32_t count = 0;
        double firstX = 0.0;
        double increment = 0.0;
    };
    // Averages the record in as one more waveform; the status.
    int32_t add(const double* x, uint32_t n, double firstX, double increment);
    // The first record of an acquisition: what the average held becomes the
    // average before it, and the record is averaged with it into the other
    // buffer while it is copied, a pass over the record. The status.
    int32_t enterAcquisition(const measRecordKey& key, const double* x, uint32_t n, double firstX,
                             double increment);
    // Brings the average to what came before the acquisition and its first n
    // records; the status.
    int32_t foldTo(std::size_t n);
    // The average of what came before the acquisition; the status.
    int32_t restoreBefore();

    // The average of the records of earlier acquisitions (its buffer and the
    // average's change places at each acquisition) and their number.
    measArray before_;
    double beforeCount_ = 0.0;
    measRunningRecords<Record> records_;
};
