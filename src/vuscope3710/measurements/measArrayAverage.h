// The running average of the waveforms (id 4016): its array holds the
// average, its value the number of waveforms averaged. Each acquired record
// (measContext::recordKey) enters once, in the order taken, whether the
// average runs as a processing step or as a measurement; as a step it takes
// records only while the steps run, so that a request of it answers the
// average the steps hold. A new input of a record of the current acquisition
// (a fetch again, the steps run again, a new window) replaces the one the
// record gave: the average is then taken again over the records, its length
// the least of theirs. Clearing the statistics restarts it with the current
// record alone (when it took it); each later record enters once. Each
// record's values are its entry's own copy, written in the pass that
// averages them in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "LargeDoubles.h"
#include "baseMeas.h"
#include "measRunningRecords.h"

class measArrayAverage : public baseArrayMeas {
  public:
    uint32_t outputLength(uint32_t n) override;
    // The average's spacing once a waveform is in it.
    double outputIncrement(uint32_t n, double increment) override;
    void resetStats() override;
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
    // Room for the records' values and for the average they make.
    int32_t reserveRecords(const measRecordsTaken& taken) override;

  protected:
    // The average, the one before the acquisition and the records it took,
    // beside the statistics.
    bool beginPending() override;
    void commitPending() override;
    void dropPending() override;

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
    // A record's values, room for a count of them (measMath::allocateDoubles:
    // a large record's pages are taken as the measurements' arrays take
    // theirs).
    struct FreeValues {
        std::size_t count;  // (none when value-initialised)
        void operator()(double* values) const noexcept { measMath::freeDoubles(values, count); }
    };
    using Values = std::unique_ptr<double[], FreeValues>;
    // Room for n values (at least one); throws std::bad_alloc without memory.
    static Values newValues(uint32_t n);
    // A record as it entered: its values (of room for capacity samples).
    struct Record {
        Values values;
        uint32_t count = 0;
        uint32_t capacity = 0;
        double firstX = 0.0;
        double increment = 0.0;
    };
    // Gives r room for n values of its own where it has less: a spare
    // buffer (reserveRecords) that fits, or a new one (may throw
    // std::bad_alloc, leaving r as it was).
    void makeRoom(Record& r, uint32_t n);
    // Keeps the buffer of a record let go of for the records to come.
    void retire(Record&& r);
    // Averages the record in as one more waveform, the average also written
    // into the request's array where it takes it when deliver; the status.
    int32_t add(const double* x, uint32_t n, double firstX, double increment, bool deliver = false);
    // The record as the average's first waveform, the values the fold from
    // an average of zeros gives, in one pass over the record that also writes
    // kept (unless null) with its values and, when deliver, the request's
    // array where it takes them. The status (without memory nothing is
    // averaged, and kept is not written).
    int32_t startAverage(const double* x, uint32_t n, double firstX, double increment, double* kept,
                         bool deliver);
    // The first record of an acquisition: what the average held becomes the
    // average before it, and the record is averaged with it into the other
    // buffer while it is copied, a pass over the record. The status (may
    // throw std::bad_alloc, the record then taken as a new acquisition again).
    int32_t enterAcquisition(const measRecordKey& key, const double* x, uint32_t n, double firstX,
                             double increment);
    // Brings the average to what came before the acquisition and its first n
    // records; the status. When deliver, the last record folded in writes the
    // average into the request's array as it is folded.
    int32_t foldTo(std::size_t n, bool deliver = false);
    // The average of what came before the acquisition; the status.
    int32_t restoreBefore();

    // What the average holds: the average and the number of waveforms in
    // it, and the average of the records of earlier acquisitions (its buffer
    // and the average's change places at each acquisition) and their number.
    struct Totals {
        measArray average;
        double waveforms = 0.0;
        measArray before;
        double beforeCount = 0.0;
    };
    // The totals as they stand: a pending request's own (working_) while one
    // runs, else the held ones. A request computes its totals from the held
    // ones without writing them: its average and its average before the
    // acquisition are its own from their first change (until then the held
    // ones stand for them); its commit makes them the held ones, a failure
    // lets them go.
    double& waveforms() { return pendingTotals_ ? working_.waveforms : held_.waveforms; }
    double waveforms() const { return pendingTotals_ ? working_.waveforms : held_.waveforms; }
    double& beforeCount() { return pendingTotals_ ? working_.beforeCount : held_.beforeCount; }
    double beforeCount() const { return pendingTotals_ ? working_.beforeCount : held_.beforeCount; }
    const measArray& average() const { return pendingTotals_ && ownAverage_ ? working_.average : held_.average; }
    const measArray& before() const { return pendingTotals_ && ownBefore_ ? working_.before : held_.before; }
    // The average to change in place: a request's own copy of the held one
    // from its first change. Null without memory.
    measArray* averageToChange();
    // The average to write whole (its values and header): the request's own
    // buffer, the held values not taken.
    measArray& averageToWrite();
    measArray& beforeToWrite();
    // The average a step of count samples writes from the standing one: the
    // standing one itself, or at a request's first change the request's own
    // (its header taken, its values for the step to write). Null without
    // memory.
    measArray* averageToStep(uint32_t count);
    const measArray& arrayNow() const override { return average(); }

    Totals held_;
    Totals working_;
    bool pendingTotals_ = false;
    bool ownAverage_ = false;
    bool ownBefore_ = false;
    measRunningRecords<Record> records_;
    // Buffers made for records to come (reserveRecords).
    std::vector<Record> spare_;
};
