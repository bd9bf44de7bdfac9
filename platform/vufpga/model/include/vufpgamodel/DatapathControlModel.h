// The scope FPGA's datapath control block (address space 2004): its register
// 0 holds the channel group size (bits 0-7) and the enabled-channel mask
// (bits 8-23). The acquisition engine lays its memory points out for that
// group and reports its sampling traits for it; until the host writes the
// register the engine keeps the layout of its traits (every channel
// enabled). The strobe, the unused register and the status word (registers
// 1 to 3) are plain registers of the bus.
#pragma once

#include <cstdint>
#include <optional>

#include "vufpgamodel/OneRegisterBlock.h"
#include "vufpgamodel/PointLayout.h"

namespace vufpgamodel {

class DatapathControlModel : public OneRegisterBlock {
  public:
    static constexpr uint64_t kType = 2004;

    using OneRegisterBlock::OneRegisterBlock;

    // The layout of a memory point for the written group and channels; none
    // before the host's first write and for an empty group (no channel
    // enabled: the engine keeps the layout of its traits).
    std::optional<PointLayout> layout() const;
};

}  // namespace vufpgamodel
