/*
 * Holds trigger registers and decodes the source, thresholds and delay from them. With a window
 * attached, reads come from the window while writes go to both, and decoding uses the model's own
 * copy.
 */
#include "vufpgamodel/TriggerModel.h"

#include "vufpgamodel/RegisterWindow.h"

namespace vufpgamodel {

namespace {

// Analog trigger kinds of register 5, bits 8-15.
constexpr uint64_t kLevelKind = 1;
constexpr uint64_t kSoftwareKind = 3;
constexpr uint64_t kAutoTrigger = uint64_t{1} << 25;

int32_t signed18(uint64_t bits) {
    // Bit 17 is the sign: 0x1FFFF is 131071, 0x20000 is -131072 and 0x3FFFF is -1.
    const auto code = static_cast<int32_t>(bits & 0x3FFFF);
    return code >= 0x20000 ? code - 0x40000 : code;
}

}  // namespace

uint64_t TriggerModel::read(uint64_t offset) {
    if (window_ != nullptr) return window_->read(base_ + offset);
    if (offset >= kRegisters || offset == kStatus || offset == kStrobes) return 0;
    return registers_[offset];
}

void TriggerModel::write(uint64_t offset, uint64_t value) {
    if (window_ != nullptr) window_->write(base_ + offset, value);
    if (offset >= kRegisters || offset == kStatus) return;
    // Strobes are events, not settings: a reference strobe queues one software trigger and leaves
    // registers_ and generation_ alone.
    if (offset == kStrobes) {
        if ((value & kReferenceStrobe) != 0) {
            ++pending_;
            ++strobes_;
        }
        return;
    }
    registers_[offset] = value;
    ++generation_;
}

TriggerModel::Source TriggerModel::source() const {
    const uint64_t control = registers_[kAnalogControl];
    // An auto trigger comes when no other does: the model does not wait.
    if ((control & kAutoTrigger) != 0) return Source::kImmediate;
    switch ((control >> 8) & 0xFF) {
        case kLevelKind:
            return Source::kLevel;
        case kSoftwareKind:
            return Source::kSoftware;
        default:
            return Source::kImmediate;
    }
}

int32_t TriggerModel::lowerThreshold() const {
    return signed18(registers_[kComparator0]);
}

int32_t TriggerModel::upperThreshold() const {
    return signed18(registers_[kComparator0] >> 18);
}

bool TriggerModel::falling() const {
    return ((registers_[kComparator0] >> 36) & 0xFF) != 0;
}

uint64_t TriggerModel::delayCount() const {
    const uint64_t value = registers_[kDelay];
    // Bit 56 enables the delay: with it set, a low part of 5 gives 5; without it the result is 0.
    if (((value >> 56) & 1u) == 0) return 0;
    return value & ((uint64_t{1} << 56) - 1);
}

bool TriggerModel::takeSoftwareTrigger() {
    // Each successful call uses up one strobe, so two strobes before the first call yield two
    // triggers.
    if (pending_ == 0) return false;
    --pending_;
    return true;
}

}  // namespace vufpgamodel
