// The engine settings one configuration writes into the hardware: record
// layout, sample counts, immediate triggers and the memory grant times.
#pragma once

#include <cstdint>

namespace vumrecacq {

struct RecordSettings {
    uint64_t recordSlots = 0;
    uint64_t recordSlotSize = 0;  // memory words per slot
    uint64_t numberOfRecords = 0;  // 0 when the number of records is not finite
    bool finiteSamples = false;
    bool finiteRecords = false;
    bool variableSizedRecords = false;
    uint32_t timestampWordsPerRecord = 0;

    bool operator==(const RecordSettings&) const = default;
};

struct SampleCountSettings {
    uint64_t pretriggerSamples = 0;
    uint64_t posttriggerSamples = 0;
    uint32_t posttriggerRemainder = 0;  // (posttrigger mod samplesPerClock) x pointSize

    bool operator==(const SampleCountSettings&) const = default;
};

struct ImmediateTriggerSettings {
    bool immediateTrigger = false;
    bool immediateReferenceTrigger = false;
    bool immediateAdvanceTrigger = false;

    bool operator==(const ImmediateTriggerSettings&) const = default;
};

struct HWSettings {
    RecordSettings recordSettings;
    SampleCountSettings sampleCounts;
    ImmediateTriggerSettings immediateTriggers;
    uint32_t readGrantTime = 0;
    uint32_t writeGrantTime = 0;

    bool operator==(const HWSettings&) const = default;
};

// The settings plus the memory arbitration flag, which the hardware accepts
// only from engines that have memory arbitration.
struct HWSettingsExtended : HWSettings {
    bool memoryArbitrationFlag = false;

    bool operator==(const HWSettingsExtended&) const = default;
};

}  // namespace vumrecacq
