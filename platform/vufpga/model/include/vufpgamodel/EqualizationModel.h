// The FPGA's equalization filter (space 513): while the load flag (register
// 4, bit 0) is set, every coefficient word written to register 2 is collected
// for each channel of the mask (register 3, bit n = channel n) in write
// order; clearing the flag makes the collected words each such channel's
// coefficients.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vufpgamodel/Block.h"

namespace vufpgamodel {

class EqualizationModel : public iBlock {
  public:
    static constexpr uint64_t kRegisters = 5;
    enum Register : uint64_t { kRegister1 = 1, kCoefficientData = 2, kChannelMask = 3, kLoad = 4 };

    uint64_t read(uint64_t offset) override;
    void write(uint64_t offset, uint64_t value) override;

    uint8_t channelMask() const { return mask_; }
    bool loading() const { return loading_; }
    // The words channel 0 or 1 applies (empty before its first load).
    const std::vector<uint64_t>& coefficients(unsigned channel) const {
        return channel < 2 ? applied_[channel] : none_;
    }
    // Loads completed per channel.
    uint64_t loads(unsigned channel) const { return channel < 2 ? loads_[channel] : 0; }

  private:
    uint64_t register1_ = 0;
    uint8_t mask_ = 0;
    bool loading_ = false;
    std::array<std::vector<uint64_t>, 2> collected_;
    std::array<bool, 2> collecting_{};
    std::array<std::vector<uint64_t>, 2> applied_;
    std::array<uint64_t, 2> loads_{};
    std::vector<uint64_t> none_;
};

}  // namespace vufpgamodel
