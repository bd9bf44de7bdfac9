// The scope FPGA's fetch channel select block (address space 2003): its one
// register holds the fetched channel count (bits 0-7), the selected slot
// count (bits 8-15) and the slot select mask (bits 16-31). The acquisition
// engine's fetch path streams, of each memory point, only the slots the mask
// selects; until the host writes the register every slot is streamed.
#pragma once

#include <cstdint>
#include <optional>

#include "vufpgamodel/OneRegisterBlock.h"

namespace vufpgamodel {

class FetchChannelSelectModel : public OneRegisterBlock {
  public:
    static constexpr uint64_t kType = 2003;

    using OneRegisterBlock::OneRegisterBlock;

    // The slot select mask the host wrote; none before its first write.
    std::optional<uint16_t> slotMask() const;
};

}  // namespace vufpgamodel
