// The trigger timestamps the acquisition engine keeps with every record:
// decoding of its 64-bit timestamp words (id in bits 61-63, value below).
#pragma once

#include <cstdint>
#include <vector>

namespace vuDavuvFPGA {

struct RecordTimestamps {
    uint64_t startTrigger = 0;
    uint64_t referenceTrigger = 0;
    // Sub-sample position of the reference trigger, in timestamp ticks.
    double subSampleReferenceOffset = 0.0;
    uint64_t synchronizedReferenceTrigger = 0;
    bool hasStartTrigger = false;
    bool hasReferenceTrigger = false;
    bool hasSubSampleReferenceOffset = false;
    bool hasSynchronizedReferenceTrigger = false;
};

// Ids 1 start, 2 reference, 3 sub-sample offset (signed 5.27 fixed point in
// the low 32 bits), 4 synchronised reference; missing ids leave their flag
// false. A repeated id or an id outside 1 to 4 fails with -52003.
RecordTimestamps decodeRecordTimestamps(const std::vector<uint64_t>& words);

}  // namespace vuDavuvFPGA
