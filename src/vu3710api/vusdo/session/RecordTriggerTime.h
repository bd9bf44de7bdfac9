// The session's table of record trigger times: per record number, the trigger
// time as the exact fraction numerator / denominator of the synchronisation
// time unit, and whether the hardware has been given the record's
// reference-trigger adjustment. Kept sorted by record number, one entry per
// record; inserting a record that is present changes nothing.
#pragma once

#include <cstdint>

#include <boost/container/flat_map.hpp>

namespace vusdo {

struct RecordTriggerTime {
    uint64_t numerator = 0;
    uint64_t denominator = 0;
    bool adjusted = false;
};

using RecordTriggerTimeTable = boost::container::flat_map<uint32_t, RecordTriggerTime>;

}  // namespace vusdo
