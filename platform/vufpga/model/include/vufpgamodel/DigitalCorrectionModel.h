// The FPGA's digital gain and offset correction (space 550): register 1
// selects the channel whose gain (2), offset (3) and control (4) registers the
// following accesses reach; register 5 is the block's status byte, whose low
// bits show the channels the block serves (0x03 at power-on).
#pragma once

#include <array>
#include <cstdint>

#include "vufpgamodel/Block.h"

namespace vufpgamodel {

class DigitalCorrectionModel : public iBlock {
  public:
    static constexpr uint64_t kRegisters = 6;
    enum Register : uint64_t { kChannelSelect = 1, kGain = 2, kOffset = 3, kControl = 4, kStatus = 5 };

    struct Channel {
        uint16_t gain = 0;
        uint32_t offset = 0;
        uint8_t control = 0;
    };

    uint64_t read(uint64_t offset) override;
    void write(uint64_t offset, uint64_t value) override;

    uint8_t selectedChannel() const { return select_; }
    // Channel 0 or 1 (others: a channel that holds nothing).
    const Channel& channel(unsigned index) const { return index < 2 ? channels_[index] : none_; }
    void setStatus(uint8_t status) { status_ = status; }

  private:
    Channel* selected() { return select_ < 2 ? &channels_[select_] : nullptr; }

    uint8_t select_ = 0;
    uint8_t status_ = 0x03;
    std::array<Channel, 2> channels_{};
    Channel none_{};
};

}  // namespace vufpgamodel
