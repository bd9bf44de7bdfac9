// The statistics of a measurement over the acquired records: one value a
// record, the latest computed for it (a value computed again for a record
// differently replaces the one it gave), in the order taken. A record taken
// again answers the statistics right after it entered (the records of
// earlier acquisitions and those of its own up to it); a restart keeps the
// current record's value alone. While a request that may fail runs, the
// values it takes are pending (measRunningRecords) and the statistics it
// folds them into are its own (the owner's working copy).
#pragma once

#include <cstddef>
#include <cstdint>

#include "measRecordKey.h"
#include "measRunningRecords.h"
#include "measStats.h"

class measRunningStats {
  public:
    // Takes value as key's into stats, which then hold the values up to
    // key's; 0, or 4 without memory (the value not taken).
    int32_t take(measStats& stats, const measRecordKey& key, double value);
    // Empties stats but for the value of current, when it has one.
    void restart(measStats& stats, const measRecordKey& current);
    // Room for the values of count records from first, so that taking them
    // asks for no memory: 0, or 4 without memory.
    int32_t reserve(const measRecordKey& first, std::size_t count);
    // A request that may fail begins, succeeds or fails (measRunningRecords).
    void beginPending();
    void commitPending();
    void dropPending();

  private:
    // Brings stats to the values before the acquisition and its first n records.
    void foldTo(measStats& stats, std::size_t n);
    const measStats& before() const { return records_.isPending() ? pendingBefore_ : before_; }

    // The values of the records of earlier acquisitions (and, while a
    // request is pending, as it leaves them).
    measStats before_;
    measStats pendingBefore_;
    measRunningRecords<double> records_;
};
