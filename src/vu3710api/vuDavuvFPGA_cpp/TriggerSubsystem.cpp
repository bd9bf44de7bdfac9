/*
 * Configures the trigger block by staging fields in the register map's shadow and then writing the
 * whole register, so that related fields reach the hardware together. The constant tables turn a
 * source, comparator or strobe number into its fields. Configuration, timing and delay calls
 * report through throwAlways, whereas readers, pulses and sync bits use throwOnError and so can
 * run during unwinding without raising a second exception.
 */
#include "vuDavuvFPGA_cpp/TriggerSubsystem.h"

namespace vuDavuvFPGA {

namespace {

using Map = TriggerSubsystem_regmap::tTriggerSubsystem;

// Keeps the top 18 bits of a 64-bit level: 0x8000000000000000 becomes 131072.
constexpr unsigned kLevelShift = 46;
constexpr uint64_t kDelayCountMask = 0x00FFFFFFFFFFFFFFull;
constexpr uint32_t kWaitOffset = 2;

// The part fields are staged one by one; whole names the register that is then written once.
struct SourceFields {
    arm::FieldRef whole, kind, invert;
};
// Indexed directly by source number without a range check, so callers must pass 0 to 2.
constexpr SourceFields kSources[] = {
    {Map::kSource0, Map::kSource0_Kind, Map::kSource0_Invert},
    {Map::kSource1, Map::kSource1_Kind, Map::kSource1_Invert},
    {Map::kSource2, Map::kSource2_Kind, Map::kSource2_Invert},
};

struct ComparatorFields {
    arm::FieldRef whole, lower, upper, direction;
};
constexpr ComparatorFields kComparators[] = {
    {Map::kComparator0, Map::kComparator0_Lower, Map::kComparator0_Upper,
     Map::kComparator0_Direction},
    {Map::kComparator1, Map::kComparator1_Lower, Map::kComparator1_Upper,
     Map::kComparator1_Direction},
};

constexpr arm::FieldRef kPulses[] = {Map::kSoftwareTrigger_Pulse0, Map::kSoftwareTrigger_Pulse1,
                                     Map::kSoftwareTrigger_Pulse2, Map::kSoftwareTrigger_Pulse3};

}  // namespace

void TriggerSubsystem::configureSource(int source, uint8_t kind, bool invert) {
    const SourceFields& fields = kSources[source];
    Status status;
    if (kind == 2) {
        map_.set(fields.invert, invert, status);
        map_.set(fields.kind, 2, status);
    } else {
        // Only four bits of the kind are stored, and the invert bit keeps its earlier value.
        map_.set(fields.kind, kind & 0xFu, status);
    }
    map_.write(fields.whole, false, status);
    throwAlways(status);
}

void TriggerSubsystem::setComparator(int comparator, uint64_t lower, uint64_t upper,
                                     bool direction, Status& status) {
    const ComparatorFields& fields = kComparators[comparator];
    map_.set(fields.lower, lower >> kLevelShift, status);
    map_.set(fields.upper, upper >> kLevelShift, status);
    map_.set(fields.direction, direction, status);
    map_.write(fields.whole, false, status);
    throwAlways(status);
}

void TriggerSubsystem::configureAnalogTrigger(uint8_t channel, uint8_t kind, uint64_t upperLevel,
                                              uint64_t lowerLevel, bool invert,
                                              bool highResolution, bool autoTrigger,
                                              uint32_t longWait, uint32_t shortWait) {
    Status status;
    switch (kind) {
        case kLevel:
            // A level trigger needs one comparator, which holds both levels.
            setComparator(0, lowerLevel, upperLevel, invert, status);
            break;
        case kWindow:
            // A window uses one comparator per edge, each with its lower and upper level equal,
            // and opposite directions: without invert, comparator 0 gets direction 0 at the upper
            // level and comparator 1 gets direction 1 at the lower level.
            setComparator(0, upperLevel, upperLevel, invert, status);
            setComparator(1, lowerLevel, lowerLevel, !invert, status);
            break;
        case kDigital:
            // Staged only; the write of the analog register below sends it.
            map_.set(Map::kAnalog_DigitalInvert, invert, status);
            break;
        default:
            break;
    }
    // The comparators are written before the kind, so a newly selected kind finds its levels in
    // place. If a comparator write fails, setComparator throws and this register stays unwritten.
    map_.set(Map::kAnalog_Channel, channel, status);
    map_.set(Map::kAnalog_Kind, kind, status);
    map_.set(Map::kAnalog_HighResolution, highResolution, status);
    map_.set(Map::kAnalog_AutoTrigger, autoTrigger, status);
    map_.write(Map::kAnalog, false, status);
    throwAlways(status);
    // Without auto-trigger the wait registers keep their earlier contents.
    if (!autoTrigger) return;
    // A wait of 10 is stored as 8; 0 and 1 wrap to 0xFFFFFFFE and 0xFFFFFFFF.
    map_.set(Map::kAutoWait_Long, static_cast<uint32_t>(longWait - kWaitOffset), status);
    map_.set(Map::kAutoWait_Short, static_cast<uint32_t>(shortWait - kWaitOffset), status);
    map_.write(Map::kAutoWait, false, status);
    throwAlways(status);
}

void TriggerSubsystem::writeTimingRegisters(uint64_t startToReference,
                                            uint64_t referenceToReference) {
    Status status;
    map_.setAndWrite(Map::kStartToReference, startToReference, false, status);
    // Checked between the writes, so a failure of the first leaves the second register untouched.
    throwAlways(status);
    map_.setAndWrite(Map::kReferenceToReference, referenceToReference, false, status);
    throwAlways(status);
}

void TriggerSubsystem::setDelayCount(uint64_t count) {
    Status status;
    map_.set(Map::kDelay_Count, count & kDelayCountMask, status);
    // A count of 0 turns the delay off in the same write that clears the count.
    map_.set(Map::kDelay_Enable, count != 0, status);
    map_.write(Map::kDelay, false, status);
    throwAlways(status);
}

uint64_t TriggerSubsystem::readQuietly(const arm::FieldRef& field) {
    Status status;
    const uint64_t value = map_.read(field, status);
    Status::throwOnError(status);
    // An error gets this far only when throwOnError held back because another exception is
    // unwinding; the value read is then replaced by the shadow's.
    return status.isError() ? map_.get(field) : value;
}

uint64_t TriggerSubsystem::getDelayCount() { return readQuietly(Map::kDelay_Count); }

bool TriggerSubsystem::readStatusBit() { return readQuietly(Map::kStatus_AutoTriggered) != 0; }

void TriggerSubsystem::setQuietly(const arm::FieldRef& field, uint64_t value) {
    Status status;
    map_.setAndWrite(field, value, false, status);
    Status::throwOnError(status);
}

void TriggerSubsystem::pulse(int strobe) { setQuietly(kPulses[strobe], 1); }

void TriggerSubsystem::setSyncControlBit0(bool value) {
    setQuietly(Map::kSyncControl_Bit0, value);
}

void TriggerSubsystem::setSyncControlBit1(bool value) {
    setQuietly(Map::kSyncControl_Bit1, value);
}

}  // namespace vuDavuvFPGA
