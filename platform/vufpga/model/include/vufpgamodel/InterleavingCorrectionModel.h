// The FPGA's interleaving offset correction (space 514): register 6 selects
// the channel; its control (1), control word (2), fine coefficients (3) and
// coefficients (4) are staged per channel, and a write with bit 0 of the
// load register (5) set latches the selected channel's staged values into
// the values the block applies.
#pragma once

#include <array>
#include <cstdint>

#include "vufpgamodel/Block.h"

namespace vufpgamodel {

class InterleavingCorrectionModel : public iBlock {
  public:
    static constexpr uint64_t kRegisters = 7;
    enum Register : uint64_t {
        kControl = 1,
        kControlWord = 2,
        kFineCoefficients = 3,
        kCoefficients = 4,
        kLoad = 5,
        kChannelSelect = 6,
    };

    struct Values {
        uint32_t controlWord = 0;
        uint64_t fineCoefficients = 0;
        uint64_t coefficients = 0;
    };
    struct Channel {
        uint8_t control = 0;
        Values staged;
        Values applied;
        uint64_t loads = 0;
    };

    uint64_t read(uint64_t offset) override;
    void write(uint64_t offset, uint64_t value) override;

    uint8_t selectedChannel() const { return select_; }
    const Channel& channel(unsigned index) const { return index < 2 ? channels_[index] : none_; }

  private:
    Channel* selected() { return select_ < 2 ? &channels_[select_] : nullptr; }

    uint8_t select_ = 0;
    std::array<Channel, 2> channels_{};
    Channel none_{};
};

}  // namespace vufpgamodel
