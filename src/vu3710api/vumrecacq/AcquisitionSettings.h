// The caller's acquisition settings, given to the settings calculator and
// returned by it coerced to what the hardware can do.
#pragma once

#include <cstdint>

namespace vumrecacq {

struct AcquisitionSettings {
    uint64_t numberOfRecords = 0;
    uint64_t numberOfSamples = 0;
    uint64_t pretriggerSamples = 0;
    bool finiteSamples = false;
    bool finiteRecords = false;
    bool variableSizedRecords = false;
    uint64_t additionalSamples = 0;
    bool recordsMustFit = false;
    uint64_t statusFifoRecordCapacity = 0;
    uint64_t timestampWordsPerRecord = 0;
    bool memoryArbitrationFlag = false;
    uint32_t readGrantTime = 0;
    uint32_t writeGrantTime = 0;
    bool immediateTrigger = false;
    bool immediateReferenceTrigger = false;
    bool immediateAdvanceTrigger = false;
    uint64_t recordSlotsThatFit = 0;  // output only
    uint64_t maxSamplesPerRecord = 0;  // output only

    bool operator==(const AcquisitionSettings&) const = default;
};

// How the records are laid out in the acquisition memory.
struct MemoryLayout {
    uint64_t numberOfRecords = 0;
    uint64_t recordSlots = 0;
    uint64_t recordSlotSize = 0;  // memory words per slot
    uint64_t recordSlotsThatFit = 0;
    uint64_t maxSamplesPerRecord = 0;
};

}  // namespace vumrecacq
