/*
 * Simulates the lock and status bits that a clock bring-up sequence polls, laid over a register
 * window. Reads take the window's value, clear the modelled bits and set them again from the clock
 * chip, the CPLD and the reset progress recorded here. Writes pass to the window and also move
 * that reset progress along. The link comes up in order: set and clear the reset bit in the
 * control register, pulse the transceiver reset, then write control again with bits 2 to 5 clear.
 * Lock bits that count reads appear only after lockReads_ polls.
 */
#include "vufpgamodel/ClockLockModel.h"

#include <utility>

#include "vufpgamodel/ClockChipModel.h"
#include "vufpgamodel/CpldModel.h"
#include "vufpgamodel/RegisterWindow.h"

namespace vufpgamodel {

namespace {

constexpr uint64_t kControl = 0x000;     // 0x8000
constexpr uint64_t kGtx = 0x008;         // 0x8008
constexpr uint64_t kDataPll = 0x204;     // 0x8204
constexpr uint64_t kBoardStatus = 0x404; // 0x8404
constexpr uint64_t kPulses = 0x408;      // 0x8408

constexpr uint64_t kResetBit = 1u << 2;
constexpr uint64_t kRequestBit = 1u << 5;
// Includes the request bit, so a control write that raises the request cannot release the link by
// itself.
constexpr uint64_t kControlResetBits = 0x3C;  // bits 2 to 5
constexpr uint64_t kAnsweredBit = 1ull << 31;
constexpr uint64_t kFpgaPllBit = 1u << 13;
constexpr uint64_t kTransceiverPulse = 1u << 4;

// Clock-chip words and fields.
constexpr uint64_t kVcoSelection = 0x138;  // VCO_MUX bits 5-6
constexpr uint64_t kSysrefSource = 0x139;  // SYSREF_MUX bits 0-1
constexpr uint64_t kPowerDowns = 0x140;    // PLL1_PD bit 7, VCO_PD bit 5
constexpr uint64_t kPll2Power = 0x173;     // PLL2_PD bit 6, PLL2_PRE_PD bit 5
constexpr uint8_t kExternalVco = 2;
constexpr uint64_t kCpldClockSelect = 6;
constexpr uint8_t kOnboardSelect = 1;

}  // namespace

ClockLockModel::ClockLockModel(RegisterWindow& window, uint64_t windowBase,
                               const ClockChipModel& chip, const CpldModel& cpld,
                               std::function<bool()> adcStarted)
    : window_(window),
      windowBase_(windowBase),
      chip_(chip),
      cpld_(cpld),
      adcStarted_(std::move(adcStarted)) {}

// Takes the full register number, with kFirst included, while never() takes the offset from
// kFirst. Other registers are ignored, and each call replaces the earlier mask.
void ClockLockModel::setNever(uint64_t reg, uint64_t bits) {
    switch (reg) {
        case kFirst + kControl: never8000_ = bits; break;
        case kFirst + kGtx: never8008_ = bits; break;
        case kFirst + kDataPll: never8204_ = bits; break;
        case kFirst + kBoardStatus: never8404_ = bits; break;
        default: break;
    }
}

uint64_t ClockLockModel::never(uint64_t offset) const {
    switch (offset) {
        case kControl: return never8000_;
        case kGtx: return never8008_;
        case kDataPll: return never8204_;
        case kBoardStatus: return never8404_;
        default: return 0;
    }
}

uint64_t ClockLockModel::stored(uint64_t offset) const {
    return window_.written(windowBase_ + kFirst + offset);
}

// Without a source nothing runs. An external VCO needs no PLL2 power, so a VCO selection word of
// 0x40 (0x40 >> 5 = 2) is enough, whereas any other selection needs PLL2, its prescaler and the
// VCO all powered.
bool ClockLockModel::deviceClocksRun() const {
    if (!sourcePresent_) return false;
    if (((chip_.registerValue(kVcoSelection) >> 5) & 3) == kExternalVco) return true;
    const bool pll2Powered = (chip_.registerValue(kPll2Power) & 0x60) == 0;
    const bool vcoPowered = (chip_.registerValue(kPowerDowns) & 0x20) == 0;
    return pll2Powered && vcoPowered;
}

bool ClockLockModel::referenceLocked() const {
    // PLL1 locks to its input when powered; with the onboard oscillator it
    // is not used.
    const bool pll1Powered = (chip_.registerValue(kPowerDowns) & 0x80) == 0;
    // Only the low four bits choose the clock, so 0x11 counts as onboard just as 0x01 does.
    const bool onboard = (cpld_.registerValue(kCpldClockSelect) & 0x0F) == kOnboardSelect;
    return onboard || (pll1Powered && sourcePresent_);
}

// Reading has side effects: polling the board status or the data PLL register advances its lock
// counter.
uint64_t ClockLockModel::read(uint64_t offset) {
    uint64_t value = window_.read(windowBase_ + kFirst + offset);
    const bool clocks = deviceClocksRun();
    switch (offset) {
        case kControl: {
            value &= ~kAnsweredBit;
            const bool requested = (stored(kControl) & kRequestBit) != 0;
            const bool sysrefRan = (chip_.registerValue(kSysrefSource) & 3) == 3;
            // The callback comes last, so it is asked only once the other conditions hold, and an
            // empty one means no answer.
            if (requested && clocks && sysrefRan && adcStarted_ && adcStarted_()) {
                value |= kAnsweredBit;
            }
            break;
        }
        case kBoardStatus: {
            value &= ~kFpgaPllBit;
            // A new chip reset count restarts the lock wait, so a lock seen before reprogramming
            // does not carry over.
            if (chip_.resets() != programSeen_) {
                programSeen_ = chip_.resets();
                fpgaPllReads_ = 0;
            }
            // The increment sits behind the other conditions, so polls made without clocks or
            // reference do not count. With lockReads_ at 3, the fourth qualifying poll is the
            // first to show lock.
            if (programSeen_ != 0 && clocks && referenceLocked() && ++fpgaPllReads_ > lockReads_) {
                value |= kFpgaPllBit;
            }
            break;
        }
        case kDataPll: {
            value &= ~uint64_t{1};
            if (dataPllCounting_ && clocks && ++dataPllReads_ > lockReads_) value |= 1;
            break;
        }
        case kGtx: {
            // The window's value is dropped here; held_ supplies the bits that are not modelled.
            value = held_;
            if (clocks) value |= 1;  // QPLL
            if (transceiversReset_ && clocks) value |= 2;
            if (linkReleased_ && clocks) value |= 4;
            if (linkError_) value |= 1ull << 31;
            break;
        }
        default: return value;
    }
    // Applied last, so a bit set through setNever() stays 0 even when its conditions are met.
    return value & ~never(offset);
}

void ClockLockModel::write(uint64_t offset, uint64_t value) {
    window_.write(windowBase_ + kFirst + offset, value);
    if (offset == kControl) {
        // While the reset bit is set, every earlier step is undone, and the transceiver pulse has
        // to be given again.
        if ((value & kResetBit) != 0) {
            // Data-clock PLL held in reset; transceivers and link reset too.
            dataPllInReset_ = true;
            dataPllCounting_ = false;
            transceiversReset_ = false;
            linkReleased_ = false;
        } else if (dataPllInReset_) {
            // Only the first write after a reset starts the count; later control writes leave a
            // running lock wait alone.
            dataPllInReset_ = false;
            dataPllCounting_ = true;
            dataPllReads_ = 0;
        }
        // Evaluated on control writes only, so a transceiver pulse needs another control write
        // after it before the link is released.
        if ((value & kControlResetBits) == 0 && transceiversReset_) linkReleased_ = true;
    } else if (offset == kPulses && (value & kTransceiverPulse) != 0) {
        transceiversReset_ = true;
    }
}

}  // namespace vufpgamodel
