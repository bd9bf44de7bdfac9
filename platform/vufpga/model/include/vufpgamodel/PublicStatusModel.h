// The board status bits of the FPGA public registers (address space 502) and
// how they react: power good (0x8404 bit 9) rises a number of 0x8404 reads
// after the power-enable bit (0xA004 bit 0) is set and control strobe 0
// (0x8408 bit 0) pulsed; warm-up done (0x840C bit 0) and DRAM ready (0xA000
// bits 0 and 1) follow power good. Overload bits 0 to 3 of 0x8404 latch in the
// CPLD from each channel's input-overload knob on the path its front-end
// register selects, until the CPLD's overload reset. Fault and lock flags are
// knobs; any bit of these registers can be held at a value or delayed a
// number of reads.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "vufpgamodel/Block.h"
#include "vufpgamodel/CpldModel.h"
#include "vufpgamodel/RegisterWindow.h"

namespace vufpgamodel {

class PublicStatusModel : public std::enable_shared_from_this<PublicStatusModel> {
  public:
    static constexpr uint64_t kGtxStatus = 0x8008;
    static constexpr uint64_t kDataClockPllStatus = 0x8204;
    static constexpr uint64_t kPowerStatus = 0x8404;
    static constexpr uint64_t kStrobes = 0x8408;
    static constexpr uint64_t kWarmUp = 0x840C;
    static constexpr uint64_t kDramStatus = 0xA000;
    static constexpr uint64_t kPowerControl = 0xA004;
    // The registers the model answers, relative to the space's base.
    static constexpr std::array<uint64_t, 7> kRegisters{kGtxStatus,  kDataClockPllStatus,
                                                        kPowerStatus, kStrobes,
                                                        kWarmUp,     kDramStatus,
                                                        kPowerControl};
    static constexpr uint64_t kPowerGoodBit = 1u << 9;

    // Status flags set and cleared by a test, each one bit of a register.
    enum class Flag {
        kDcPowerFault,    // 0x8404 bit 8
        kStatusBit12,     // 0x8404 bit 12
        kFpgaPllLocked,   // 0x8404 bit 13 (set on a fresh board)
        kStatusBit16,     // 0x8404 bit 16
        kStatusBit20,     // 0x8404 bit 20
        kDataClockFlag,   // 0x8204 bit 3
        kGtxStatusBit31,  // 0x8008 bit 31
    };

    // Bits of 0x8008 and 0x8204 the model does not own read as the window
    // serves them at windowBase + register.
    PublicStatusModel(std::shared_ptr<CpldModel> cpld, RegisterWindow& window,
                      uint64_t windowBase);

    uint64_t read(uint64_t reg);
    void write(uint64_t reg, uint64_t value);
    // A block answering one register of the model at its own attachment; it
    // keeps the model alive.
    std::shared_ptr<iBlock> port(uint64_t reg);

    void setFlag(Flag flag, bool on);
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

  private:
    struct Forced {
        uint64_t mask = 0;
        uint64_t bits = 0;
        uint64_t reads = 0;  // delays only: reads left
    };
    // The register's value before holds and delays.
    uint64_t board(uint64_t reg);
    void latchOverloads();
    void powerOff();

    std::shared_ptr<CpldModel> cpld_;
    RegisterWindow& window_;
    uint64_t windowBase_;
    uint64_t powerControl_ = 0;
    bool powerGood_ = false;
    uint64_t powerGoodCountdown_ = 0;  // 0: not powering up
    uint64_t powerGoodReads_ = 2;
    std::array<bool, 2> inputOverload_{};
    std::map<Flag, bool> flags_;
    std::array<uint64_t, 3> strobes_{};
    std::map<uint64_t, Forced> holds_;
    std::map<uint64_t, Forced> delays_;
};

}  // namespace vufpgamodel
