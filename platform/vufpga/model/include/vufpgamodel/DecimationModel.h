// The scope FPGA's decimation block (address space 2001): its one register
// holds the datapath's decimation factor in bits 0-15. The converter samples
// at the timestamp clock's rate (1 GHz), and the datapath keeps one sample of
// every factor, so a recorded sample lasts factor ticks of that clock; a
// factor of 0 (the register before the host writes it) keeps every sample,
// as 1 does. Reads and writes also pass to the bus's plain register window at
// the block's address.
#pragma once

#include <cstdint>

#include "vufpgamodel/Block.h"

namespace vufpgamodel {

class RegisterWindow;

class DecimationModel : public iBlock {
  public:
    static constexpr uint64_t kType = 2001;
    static constexpr uint64_t kRegisters = 1;

    DecimationModel() = default;
    // The block at base of window (which must outlive it).
    DecimationModel(RegisterWindow* window, uint64_t base) : window_(window), base_(base) {}

    uint64_t read(uint64_t offset) override;
    void write(uint64_t offset, uint64_t value) override;

    // Samples of the converter per recorded sample: at least 1.
    uint64_t factor() const;

  private:
    RegisterWindow* window_ = nullptr;
    uint64_t base_ = 0;
    uint64_t value_ = 0;
};

}  // namespace vufpgamodel
