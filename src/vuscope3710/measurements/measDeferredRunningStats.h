// The running statistics of one measurement object (measRunningStats), made
// at their first value or reservation: most of a library's objects never
// keep statistics, and a library's objects are all made at its first
// request. Until then they hold no value, and a restart empties the
// statistics.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "measRecordKey.h"
#include "measRunningStats.h"
#include "measStats.h"

class measDeferredRunningStats {
  public:
    // As measRunningStats; 4 also when they cannot be made (the value not
    // taken, nothing reserved).
    int32_t take(measStats& stats, const measRecordKey& key, double value);
    void restart(measStats& stats, const measRecordKey& current);
    int32_t reserve(const measRecordKey& first, std::size_t count);
    // A request that may fail begins, succeeds or fails: statistics made
    // while it runs begin as part of it.
    void beginPending();
    void commitPending();
    void dropPending();

  private:
    // The statistics, made when there are none (as part of the request that
    // runs): false without memory.
    bool make();

    std::unique_ptr<measRunningStats> running_;
    bool pending_ = false;
};
