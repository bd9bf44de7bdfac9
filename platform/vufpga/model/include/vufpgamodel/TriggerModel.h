// The scope FPGA's trigger block (address space 2002) as far as it decides
// when a record's reference trigger comes: the analog trigger control
// (register 5: channel, kind, auto trigger), level comparator 0 (register 3:
// 18-bit lower and upper thresholds, direction) and the software-trigger
// strobes (register 11), and the trigger delay (register 9: a count of FPGA
// clocks in bits 0-55, applied while bit 56 is set). Reads and writes also pass to the bus's plain
// register window at the block's addresses, so the registers read back what
// was written, with the window's status overlays.
#pragma once

#include <array>
#include <cstdint>

#include "vufpgamodel/Block.h"

namespace vufpgamodel {

class RegisterWindow;

class TriggerModel : public iBlock {
  public:
    static constexpr uint64_t kType = 2002;
    static constexpr uint64_t kRegisters = 13;
    static constexpr uint64_t kComparator0 = 3;
    static constexpr uint64_t kAnalogControl = 5;
    static constexpr uint64_t kDelay = 9;
    // Sample-clock periods (ticks of the 1 GHz timestamp clock) in one FPGA
    // clock of 125 MHz, the unit of the delay count.
    static constexpr uint64_t kTicksPerDelayCount = 8;
    static constexpr uint64_t kStatus = 10;
    static constexpr uint64_t kStrobes = 11;
    // The strobe of the software reference trigger (the device library's
    // trigger kind 2).
    static constexpr uint64_t kReferenceStrobe = 0x8;

    // How a record's reference trigger comes.
    enum class Source {
        kImmediate,  // at once (no analog trigger, or one the model has no input for)
        kSoftware,   // with a software reference strobe
        kLevel,      // when the trigger channel's signal crosses comparator 0
    };

    TriggerModel() = default;
    // The block at base of window (which must outlive it).
    TriggerModel(RegisterWindow* window, uint64_t base) : window_(window), base_(base) {}

    uint64_t read(uint64_t offset) override;
    void write(uint64_t offset, uint64_t value) override;

    Source source() const;
    uint8_t channel() const { return static_cast<uint8_t>(registers_[kAnalogControl]); }
    // Comparator 0's thresholds as signed 18-bit codes (a 16-bit sample s
    // compares as s * 4) and its direction: false fires on a rising crossing
    // (below lower, then at or above upper), true on a falling one (above
    // upper, then at or below lower).
    int32_t lowerThreshold() const;
    int32_t upperThreshold() const;
    bool falling() const;
    // The delay from a reference trigger to the record's reference point, in
    // FPGA clocks (0 while the delay is not enabled).
    uint64_t delayCount() const;

    // Software reference strobes not yet taken by a record; the engine
    // forgets them when it starts.
    uint64_t pendingSoftwareTriggers() const { return pending_; }
    bool takeSoftwareTrigger();
    void forgetSoftwareTriggers() { pending_ = 0; }
    // Software reference strobes received since the block was made.
    uint64_t softwareTriggers() const { return strobes_; }
    // Changes with every write that may change when a trigger comes.
    uint64_t generation() const { return generation_; }

  private:
    RegisterWindow* window_ = nullptr;
    uint64_t base_ = 0;
    std::array<uint64_t, kRegisters> registers_{};
    uint64_t pending_ = 0;
    uint64_t strobes_ = 0;
    uint64_t generation_ = 0;
};

}  // namespace vufpgamodel
