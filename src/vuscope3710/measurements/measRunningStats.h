// The statistics of a measurement over the acquired records: one value a
// record, the latest computed for it (a value computed again for a record
// differently replaces the one it gave), in the order taken; a restart
// keeps the current record's value alone.
#pragma once

#include <cstdint>

#include "measRecordKey.h"
#include "measRunningRecords.h"
#include "measStats.h"

class measRunningStats {
  public:
    // Takes value as key's into stats; 0, or 4 without memory (stats unchanged).
    int32_t take(measStats& stats, const measRecordKey& key, double value);
    // Empties stats but for the value of current, when it has one.
    void restart(measStats& stats, const measRecordKey& current);

  private:
    void rebuild(measStats& stats);

    // The values of the records of earlier acquisitions.
    measStats before_;
    measRunningRecords<double> records_;
};
