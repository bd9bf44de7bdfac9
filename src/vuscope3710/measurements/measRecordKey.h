// The identity of an acquired record: its acquisition and its number in it.
// A fetch of the record again restores it.
#pragma once

#include <cstdint>

struct measRecordKey {
    uint64_t acquisition = 0;
    int64_t record = 0;
    bool operator==(const measRecordKey&) const = default;
};
