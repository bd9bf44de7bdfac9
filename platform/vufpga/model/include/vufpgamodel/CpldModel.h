// The board CPLD at the base of the FPGA public address space (502): eight-bit
// registers 0 to 16. Register 11 selects the device the serial link reaches,
// register 6 (clock selection) reads back, a write with bit 0 set to register
// 2 or 3 (overload reset) clears that channel's latched 50 ohm overload (the
// front-end chip clears the 1 Mohm one), and
// registers 12 to 15 hold the revision date in BCD (year, month, day, hour).
#pragma once

#include <array>
#include <cstdint>

#include "vufpgamodel/Block.h"

namespace vufpgamodel {

class CpldModel : public iBlock {
  public:
    static constexpr uint64_t kRegisters = 17;
    static constexpr uint64_t kSpiSelect = 11;
    static constexpr uint8_t kDeselected = 10;
    static constexpr uint8_t kClockChipDevice = 1;
    static constexpr uint8_t kFiftyOhmBit = 0x10;

    uint64_t read(uint64_t offset) override;
    void write(uint64_t offset, uint64_t value) override;

    // The value the CPLD holds in a register (the select register included).
    uint8_t registerValue(uint64_t offset) const { return offset < kRegisters ? bytes_[offset] : 0; }
    uint8_t selectedDevice() const { return bytes_[kSpiSelect] & 0x0F; }
    bool selects(uint8_t device) const { return selectedDevice() == device; }
    // BCD date of registers 12 to 15.
    void setRevisionDate(uint8_t year, uint8_t month, uint8_t day, uint8_t hour);

    // An overload of channel 0 or 1 on its 50 ohm or 1 Mohm path latches
    // until the channel's reset pulse.
    void latchOverload(unsigned channel, bool fiftyOhmPath = true);
    void clearOverload(unsigned channel, bool fiftyOhmPath = true);
    bool overloadLatched(unsigned channel, bool fiftyOhmPath = true) const {
        return channel < 2 && overload_[channel][fiftyOhmPath ? 0 : 1];
    }
    // Whether the front-end path register of channel 0 or 1 routes the input
    // through the 50 ohm path (bit 4).
    bool fiftyOhmPath(unsigned channel) const {
        return channel < 2 && (bytes_[channel] & kFiftyOhmBit) != 0;
    }
    // Writes that set the overload-reset bit, per channel.
    uint64_t overloadResets(unsigned channel) const { return channel < 2 ? resets_[channel] : 0; }

  private:
    std::array<uint8_t, kRegisters> bytes_{};
    std::array<std::array<bool, 2>, 2> overload_{};  // [channel][50 ohm, 1 Mohm]
    std::array<uint64_t, 2> resets_{};
};

}  // namespace vufpgamodel
