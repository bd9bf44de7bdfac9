// The running average of the waveforms (id 4016): its array holds the
// average, its value the number of waveforms averaged. Each acquired record
// (measContext::recordKey) enters once, in the order taken, whether the
// average runs as a processing step or as a measurement; as a step it takes
// records only while the steps run, so that a request of it answers the
// average the steps hold. A new input of a record of the current acquisition
// (a fetch again, the steps run again, a new window) replaces the one the
// record gave: the average is then taken again over the records, its length
// the least of theirs. Clearing the statistics restarts it with the current
// record alone (when it took it); each later record enters once. When the
// library's caller tells before it writes the samples (measLib), the record
// the measurement took over the unprocessed samples stays there, kept by
// reference, until they change; a copy of it is made then only while a
// record of its acquisition may still replace one or ask for its state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "baseMeas.h"
#include "measRunningRecords.h"

class measArrayAverage : public baseArrayMeas {
  public:
    uint32_t outputLength(uint32_t n) override;
    // The average's spacing once a waveform is in it.
    double outputIncrement(uint32_t n, double increment) override;
    void resetStats() override;
    void samplesChanging() override;
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
    // Room for the records' values and for the average they make.
    int32_t reserveRecords(const measRecordsTaken& taken) override;

  protected:
    // The average, the one before the acquisition and the records it took,
    // beside the statistics.
    bool keepRunning() override;
    void restoreRunning() override;

  private:
    // The length and spacing of the average a request of the queried record
    // (measContext::queriedKey) of n samples at increment leaves: the least
    // length and the first spacing of what came before the acquisition and
    // of the acquisition's records before that record's place (all of them
    // for a record not taken yet, or of another acquisition) and of n. The
    // records the request takes again before the queried one
    // (measContext::queriedAgainFrom) count as they will then be: n samples
    // at increment.
    struct Shape {
        uint32_t count;
        double increment;
    };
    Shape shapeTaking(uint32_t n, double increment);
    // A record as it entered: its values of its own, or (inSamples) those of
    // the library's samples, which still hold it (values, of room for
    // capacity samples, then waits to take a copy of them).
    struct Record {
        std::unique_ptr<double[]> values;
        uint32_t count = 0;
        uint32_t capacity = 0;
        double firstX = 0.0;
        double increment = 0.0;
        bool inSamples = false;
    };
    // The record's values; null when none are kept (its acquisition ended).
    const double* valuesOf(const Record& r) const;
    // Whether the record of x (n samples) may stay in the samples: the caller
    // tells before it writes them, and x is them, unprocessed.
    bool keptInSamples(const double* x, uint32_t n) const;
    // Gives record r the values x (its own copy, or a reference to the
    // samples); may throw std::bad_alloc, leaving r as it was.
    void keep(Record& r, const double* x, uint32_t n, bool inSamples);
    // Gives r room for n values of its own where it has less: a spare
    // buffer (reserveRecords) that fits, or a new one (may throw
    // std::bad_alloc, leaving r as it was).
    void makeRoom(Record& r, uint32_t n);
    // Averages the record in as one more waveform; the status.
    int32_t add(const double* x, uint32_t n, double firstX, double increment);
    // The first record of an acquisition: what the average held becomes the
    // average before it, and the record is averaged with it into the other
    // buffer (while it is copied, when it is kept as a copy), a pass over the
    // record. The status.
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
    // Buffers made for records to come (reserveRecords).
    std::vector<Record> spare_;
    // What keepRunning kept (its memory reused from one request to the next).
    struct Kept {
        measArray array;
        double value = 0.0;
        measArray before;
        double beforeCount = 0.0;
        measRunningRecords<Record> records;
    };
    std::unique_ptr<Kept> kept_;
};
