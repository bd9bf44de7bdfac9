// The clock and JESD status of the FPGA's public registers 0x8000-0x840F as
// they react to the clock configuration: whether device clocks run follows
// from the clock chip's words and the CPLD's clock source; the FPGA PLL lock
// (0x8404 bit 13) and the data-clock PLL lock (0x8204 bit 0) rise some reads
// after the program or the PLL reset; a sync request (0x8000 bit 5) is
// answered in bit 31 once the ADC has started up and SYSREF has run; the
// transceiver status (0x8008) follows the QPLL, the transceiver reset and the
// link release. Registers it does not model read back through the window.
#pragma once

#include <cstdint>
#include <functional>

#include "vufpgamodel/Block.h"

namespace vufpgamodel {

class ClockChipModel;
class CpldModel;
class RegisterWindow;

class ClockLockModel : public iBlock {
  public:
    static constexpr uint64_t kFirst = 0x8000;  // offset of the block in its space
    static constexpr uint64_t kSize = 0x410;

    // window and windowBase: where the other registers live (bus addresses);
    // adcStarted: whether the ADC has completed its start-up.
    ClockLockModel(RegisterWindow& window, uint64_t windowBase, const ClockChipModel& chip,
                   const CpldModel& cpld, std::function<bool()> adcStarted);

    uint64_t read(uint64_t offset) override;
    void write(uint64_t offset, uint64_t value) override;

    // Knobs.
    void setSourcePresent(bool present) { sourcePresent_ = present; }
    // Reads a lock bit takes to rise after its cause (default 2).
    void setLockReads(uint64_t reads) { lockReads_ = reads; }
    // Bits of register (0x8000, 0x8008, 0x8204, 0x8404) that never rise.
    void setNever(uint64_t reg, uint64_t bits);
    // Bits of 0x8008 held set (busy transceivers: bits 4 and 5).
    void setHeld(uint64_t bits) { held_ = bits; }
    void setLinkError(bool error) { linkError_ = error; }

    bool deviceClocksRun() const;
    bool referenceLocked() const;

  private:
    uint64_t stored(uint64_t reg) const;
    uint64_t never(uint64_t reg) const;

    RegisterWindow& window_;
    uint64_t windowBase_;
    const ClockChipModel& chip_;
    const CpldModel& cpld_;
    std::function<bool()> adcStarted_;

    bool sourcePresent_ = true;
    uint64_t lockReads_ = 2;
    uint64_t never8000_ = 0, never8008_ = 0, never8204_ = 0, never8404_ = 0;
    uint64_t held_ = 0;
    bool linkError_ = false;

    uint64_t programSeen_ = 0;       // clock-chip resets when the FPGA PLL counting began
    uint64_t fpgaPllReads_ = 0;
    bool dataPllInReset_ = false;
    bool dataPllCounting_ = false;
    uint64_t dataPllReads_ = 0;
    bool transceiversReset_ = false;
    bool linkReleased_ = false;
};

}  // namespace vufpgamodel
