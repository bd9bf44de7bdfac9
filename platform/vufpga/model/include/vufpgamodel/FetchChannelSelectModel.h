// The scope FPGA's fetch channel select block (address space 2003): its one
// register holds the fetched channel count (bits 0-7), the selected slot
// count (bits 8-15) and the slot select mask (bits 16-31). The acquisition
// engine's fetch path streams, of each memory point, only the slots the mask
// selects; until the host writes the register every slot is streamed. Reads
// and writes also pass to the bus's plain register window at the block's
// address.
#pragma once

#include <cstdint>
#include <optional>

#include "vufpgamodel/Block.h"

namespace vufpgamodel {

class RegisterWindow;

class FetchChannelSelectModel : public iBlock {
  public:
    static constexpr uint64_t kType = 2003;
    static constexpr uint64_t kRegisters = 1;

    FetchChannelSelectModel() = default;
    // The block at base of window (which must outlive it).
    FetchChannelSelectModel(RegisterWindow* window, uint64_t base) : window_(window), base_(base) {}

    uint64_t read(uint64_t offset) override;
    void write(uint64_t offset, uint64_t value) override;

    // The slot select mask the host wrote; none before its first write.
    std::optional<uint16_t> slotMask() const;

  private:
    RegisterWindow* window_ = nullptr;
    uint64_t base_ = 0;
    uint32_t value_ = 0;
    bool written_ = false;
};

}  // namespace vufpgamodel
