// The FPGA public registers above the CPLD (address space 502, 0x8000 to
// 0xA007) as they react to the board. Clocks: whether device clocks run
// follows from the clock chip's words and the source the CPLD selects; the
// FPGA PLL lock (0x8404 bit 13) and the data-clock PLL lock (0x8204 bit 0)
// rise a lock time after the program or the PLL reset (on the monotonic
// clock, as the board's PLLs do, however seldom the driver reads), or some
// reads after it, whichever comes first; a sync request (0x8000
// bit 5) is answered in bit 31 once the ADC has started up and SYSREF has run;
// the transceiver status (0x8008) follows the QPLL, the transceiver reset and
// the link release. Power: power good (0x8404 bit 9) rises some 0x8404 reads
// after the power-enable bit (0xA004 bit 0) is set and control strobe 0
// (0x8408 bit 0) pulsed; warm-up done (0x840C bit 0) and DRAM ready (0xA000
// bits 0 and 1) follow power good. Overload bits 0 to 3 of 0x8404 latch in the
// CPLD from each channel's input-overload knob on the path its front-end
// register selects, until the CPLD's overload reset. Fault flags, clock
// sources and the time and reads a lock takes are knobs; any bit can be held at a value
// or delayed a number of reads. Other registers read back what was written.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>

#include "vufpgamodel/Block.h"
#include "vufpgamodel/ClockChipModel.h"
#include "vufpgamodel/CpldModel.h"
#include "vufpgamodel/RegisterWindow.h"

namespace vufpgamodel {

class PublicStatusModel : public iBlock {
  public:
    // The block's registers, relative to the space's base; the block is
    // attached at kFirst and spans kSize addresses.
    static constexpr uint64_t kFirst = 0x8000;
    static constexpr uint64_t kSize = 0xA008 - kFirst;
    static constexpr uint64_t kControl = 0x8000;
    static constexpr uint64_t kGtxStatus = 0x8008;
    static constexpr uint64_t kDataClockPllStatus = 0x8204;
    static constexpr uint64_t kPowerStatus = 0x8404;
    static constexpr uint64_t kStrobes = 0x8408;
    static constexpr uint64_t kWarmUp = 0x840C;
    static constexpr uint64_t kDramStatus = 0xA000;
    static constexpr uint64_t kPowerControl = 0xA004;
    static constexpr uint64_t kPowerGoodBit = 1u << 9;
    static constexpr uint64_t kFpgaPllBit = 1u << 13;
    // The board's PLLs lock within a few milliseconds of their reset.
    static constexpr int64_t kLockNanoseconds = 3000000;
    // A lock time or read count that never passes.
    static constexpr int64_t kNeverNanoseconds = std::numeric_limits<int64_t>::max();
    static constexpr uint64_t kNeverReads = std::numeric_limits<uint64_t>::max();

    // Status flags set and cleared by a test, each one bit of a register.
    enum class Flag {
        kDcPowerFault,    // 0x8404 bit 8
        kStatusBit12,     // 0x8404 bit 12
        kFpgaPllLocked,   // 0x8404 bit 13 may rise (set on a fresh board)
        kStatusBit16,     // 0x8404 bit 16
        kStatusBit20,     // 0x8404 bit 20
        kDataClockFlag,   // 0x8204 bit 3
        kGtxStatusBit31,  // 0x8008 bit 31, the JESD link error
    };

    // The clock sources the CPLD's clock selection (register 6, low four
    // bits) routes: 1 the oscillator, 4 and 8 Clock In, 2 PXI Clock, 3 AUX 0,
    // 6 PXIe DStar A.
    enum class ClockSource { kOscillator, kClockIn, kPxiClock, kAux0, kDStarA };

    // window and windowBase: where the registers live that the model only
    // stores (bus addresses); adcStarted: whether the ADC has completed its
    // start-up (unset: never).
    PublicStatusModel(std::shared_ptr<CpldModel> cpld, std::shared_ptr<const ClockChipModel> chip,
                      RegisterWindow& window, uint64_t windowBase,
                      std::function<bool()> adcStarted);

    // offset is relative to kFirst.
    uint64_t read(uint64_t offset) override;
    void write(uint64_t offset, uint64_t value) override;

    void setFlag(Flag flag, bool on);
    // A source of the clock selection present or removed (all present on a
    // fresh board).
    void setSourcePresent(ClockSource source, bool present);
    // Reads a lock bit takes to rise after its cause (default 2; kNeverReads:
    // only the lock time counts).
    void setLockReads(uint64_t reads) { lockReads_ = reads; }
    // Time a lock bit takes to rise after its cause or after its source
    // returns (default kLockNanoseconds; kNeverNanoseconds: only the reads count).
    void setLockTime(int64_t nanoseconds) { lockNanoseconds_ = nanoseconds; }
    // The monotonic clock in nanoseconds the lock times run on (the
    // operating system's steady clock unless replaced; null restores it).
    void setTimeSource(std::function<int64_t()> now);
    // The clock chip was reset: the FPGA PLL starts locking anew.
    void clockChipReset();
    // An input overload of channel 0 or 1, present while on.
    void setInputOverload(unsigned channel, bool on);
    // Power good shows on the reads-th read of 0x8404 after the power-up
    // (at least 1; 2 on a fresh board).
    void setPowerGoodReads(uint64_t reads) { powerGoodReads_ = reads == 0 ? 1 : reads; }
    // Reads of reg show bits under mask, whatever the board does, until
    // release.
    void hold(uint64_t reg, uint64_t mask, uint64_t bits);
    void release(uint64_t reg);
    // The next reads reads of reg show the bits under mask clear.
    void delay(uint64_t reg, uint64_t mask, uint64_t reads);

    bool powerGood() const { return powerGood_; }
    // Pulses of control strobe 0, 1 or 2.
    uint64_t strobes(unsigned bit) const { return bit < 3 ? strobes_[bit] : 0; }
    // Whether the clock chip's outputs run, and whether the tree is locked to
    // the reference its configuration names.
    bool deviceClocksRun() const;
    bool referenceLocked() const;

  private:
    struct Forced {
        uint64_t mask = 0;
        uint64_t bits = 0;
        uint64_t reads = 0;  // delays only: reads left
    };
    // The register's value before holds and delays.
    uint64_t board(uint64_t reg);
    bool fpgaPllLocked();
    // Whether a lock whose cause came at start (and reads reads ago) has come.
    bool lockCame(int64_t start, uint64_t reads) const;
    bool selectedSourcePresent() const;
    void latchOverloads();
    void powerOff();

    std::shared_ptr<CpldModel> cpld_;
    std::shared_ptr<const ClockChipModel> chip_;
    RegisterWindow& window_;
    uint64_t windowBase_;
    std::function<bool()> adcStarted_;

    uint64_t powerControl_ = 0;
    bool powerGood_ = false;
    uint64_t powerGoodCountdown_ = 0;  // 0: not powering up
    uint64_t powerGoodReads_ = 2;
    std::array<bool, 2> inputOverload_{};
    std::map<Flag, bool> flags_;
    std::array<bool, 5> sourceAbsent_{};
    std::array<uint64_t, 3> strobes_{};
    std::map<uint64_t, Forced> holds_;
    std::map<uint64_t, Forced> delays_;

    std::function<int64_t()> now_;
    uint64_t lockReads_ = 2;
    int64_t lockNanoseconds_ = kLockNanoseconds;
    int64_t sourceReturned_ = 0;  // when a removed source last came back
    int64_t fpgaPllStart_ = 0;  // the clock chip's last reset
    uint64_t fpgaPllReads_ = 0;
    bool dataPllInReset_ = false;
    bool dataPllCounting_ = false;
    int64_t dataPllStart_ = 0;
    uint64_t dataPllReads_ = 0;
    bool transceiversReset_ = false;
    bool linkReleased_ = false;
};

}  // namespace vufpgamodel
