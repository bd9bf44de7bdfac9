// Register offsets of the acquisition engine's window and the values its
// command register takes.
#pragma once

#include <cstdint>

namespace vumrecacq::reg {

// Names the engine's register offsets, the bits of its command register and the constants that
// identify its interface. The offsets run without a gap from 2 to 44, and flagField builds two-bit
// fields in which an untouched field, 00, differs from both true and false.
enum Offset : uint64_t {
    kCommand = 2,
    kRecordSlots = 3,
    kRecordSlotSize = 4,
    kPretriggerSamples = 5,
    kPosttriggerSamples = 6,
    kNumberOfRecords = 7,
    kTimestampWords = 8,
    kRecordFlags = 9,
    kEngineStatus = 10,
    kWriteGrantTime = 11,
    kReadGrantTime = 12,
    kRequestStrobe = 13,
    kRequestWords = 14,
    kRequestTag = 15,
    kRequestRecord = 16,
    kRequestPosition = 17,
    kRequestWordIndex = 18,
    kRequestLength = 19,
    kRequestWordOffset = 20,
    kMemorySize = 21,
    kMemoryWordSize = 22,
    kTrait23 = 23,
    kSamplesPerClock = 24,
    kBytesPerClock = 25,
    kTrait26 = 26,
    kSampleSizeBits = 27,
    kTrait28 = 28,
    kRequestFlag = 29,
    kRequestWord = 30,
    kPosttriggerRemainder = 31,
    kTrait32 = 32,
    kTrait33 = 33,
    kEcho23 = 34,
    kTrait37PerPoint = 35,
    kEcho26 = 36,
    kTrait37 = 37,
    kImmediateTriggers = 38,
    kFetchFifoNumber = 39,
    kStatusFifoNumber = 40,
    kLegacy41 = 41,
    kLegacy42 = 42,
    kMemoryArbitration = 43,
    kFeatures = 44,
};

// Each command is a bit of its own, so values can be combined in one word without overlapping.
enum Command : uint64_t {
    kResetEngine = 0x01,
    kStart = 0x02,
    kStop = 0x04,
    kStatusUpdate = 0x08,
    kStartArm = 0x10,
    kSampleCountsLoaded = 0x20,
};

// A flag in one 2-bit field: 01 for true, 10 for false.
constexpr uint64_t flagField(bool value, unsigned field) noexcept {
    // For field 3 the shift is 6, so true gives 0x40 and false gives 0x80. The field must stay
    // below 32, as a shift of 64 or more is undefined.
    return (value ? uint64_t{1} : uint64_t{2}) << (2 * field);
}

inline constexpr uint16_t kSubsystemId = 100;
inline constexpr uint16_t kInterfaceVersion = 4;
inline constexpr uint16_t kOldestCompatibleVersion = 2;
inline constexpr int32_t kBusTimeoutMs = 1000;

}  // namespace vumrecacq::reg
