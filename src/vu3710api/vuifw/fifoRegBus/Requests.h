// Register requests of the FPGA register bus: an instruction target (the FPGA
// block) and an address inside its address space; only address bits 0-31
// reach the hardware.
#pragma once

#include <cstdint>

namespace vuifw {

struct ReadRequest {
    uint8_t target;
    uint64_t address;
};

struct WriteRequest {
    uint8_t target;
    uint64_t address;
    uint64_t value;
};

}  // namespace vuifw
