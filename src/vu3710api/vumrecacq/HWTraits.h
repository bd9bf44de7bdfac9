// The hardware properties of the acquisition engine as read from its register
// window; every engine part works from a copy of this record.
#pragma once

#include <cstdint>

namespace vumrecacq {

struct HWTraits {
    uint32_t sampleSizeBits = 0;
    uint32_t traitWord28 = 0;
    uint32_t traitWord33 = 0;
    uint32_t bytesPerSample = 0;
    uint32_t traitWord23 = 0;
    uint32_t samplesPerClock = 0;
    uint32_t traitWord26 = 0;
    uint8_t traitByte39 = 0;  // number of the fetch FIFO
    uint8_t traitByte40 = 0;  // number of the status FIFO
    uint32_t traitWord32 = 0;
    uint32_t memoryWordSize = 0;
    uint64_t memorySize = 0;  // in units of 8 bytes
    uint32_t traitWord37 = 0;
    uint32_t pointSize = 0;
    bool hasMemoryArbitration = false;
    bool variableSizedRecordsCapable = false;
    bool immediateTriggerCapable = false;
    bool immediateAdvanceTriggerCapable = false;
    bool immediateReferenceTriggerCapable = false;
};

// The memory size in bytes (8 x memorySize, saturating rather than wrapping).
constexpr uint64_t memoryBytes(const HWTraits& traits) noexcept {
    uint64_t bytes = 0;
    if (__builtin_mul_overflow(traits.memorySize, uint64_t{8}, &bytes)) return ~uint64_t{0};
    return bytes;
}

// Whole bytes that hold a sample of the given size in bits (0 for 0 bits).
constexpr uint32_t bytesPerSampleFor(uint32_t sampleSizeBits) noexcept {
    return static_cast<uint32_t>((static_cast<uint64_t>(sampleSizeBits) + 7u) / 8u);
}

}  // namespace vumrecacq
