// One request for a record's data, filled by the fetch manager and written
// into the engine by the command control.
#pragma once

#include <cstdint>

namespace vumrecacq {

struct RecordDataRequest {
    uint64_t recordTag = 0;   // first memory word of the record slot
    uint64_t slotOffset = 0;  // position modulo the slot size in position units
    uint64_t length = 0;
    uint64_t position = 0;
    uint64_t recordNumber = 0;
    uint8_t requestFlag = 0;
    uint32_t requestWord = 0;
};

}  // namespace vumrecacq
