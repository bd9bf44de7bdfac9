// The scope FPGA's decimation block (address space 2001): its one register
// holds the datapath's decimation factor in bits 0-15. The converter samples
// at the timestamp clock's rate (1 GHz), and the datapath keeps one sample of
// every factor, so a recorded sample lasts factor ticks of that clock; a
// factor of 0 (the register before the host writes it) keeps every sample,
// as 1 does.
#pragma once

#include <cstdint>

#include "vufpgamodel/OneRegisterBlock.h"

namespace vufpgamodel {

class DecimationModel : public OneRegisterBlock {
  public:
    static constexpr uint64_t kType = 2001;

    using OneRegisterBlock::OneRegisterBlock;

    // Samples of the converter per recorded sample: at least 1.
    uint64_t factor() const;
};

}  // namespace vufpgamodel
