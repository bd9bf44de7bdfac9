// A block of the board model behind the FPGA's register bus: it answers the
// register reads and takes the register writes of its address window.
#pragma once

#include <cstdint>

namespace vufpgamodel {

class iBlock {
  public:
    virtual ~iBlock() = default;
    // offset is relative to the base of the window the block is attached at.
    virtual uint64_t read(uint64_t offset) = 0;
    virtual void write(uint64_t offset, uint64_t value) = 0;
    // Whether an acknowledged write just taken at offset is answered; a block
    // that holds the answer back makes the host's wait time out.
    virtual bool acknowledges(uint64_t offset) {
        (void)offset;
        return true;
    }
};

}  // namespace vufpgamodel
