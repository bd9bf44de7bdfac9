// The bitfile running in an open FPGA session, asked for its resources by name.
#pragma once

#include <cstdint>

namespace vuisl {

class BitfileInterface {
  public:
    virtual ~BitfileInterface() = default;
    // The number of the register or FIFO called name; type codes 36 to 71 name
    // FIFOs, every other code a register. Throws vuerr::Exception on failure.
    virtual uint32_t findResource(const char* name, int32_t type) = 0;
};

}  // namespace vuisl
