// The clock chip's register accessor: a map byte offset becomes the FPGA word
// offset >> 2 (the chip register address), one 32-bit word per transaction,
// 1000 ms, every write acknowledged by the FPGA.
#pragma once

#include <cstdint>

#include "support/vuapal/ApalStatus.h"

namespace vuifw {
class InstructionTarget;
class ContextInterface;
}  // namespace vuifw

namespace vuumbraconfig {

class ByteOffsetRegisterAccessor {
  public:
    using Status = nVUAPALS100::tStatus;

    static constexpr int32_t kTimeoutMs = 1000;

    // Neither the bus nor the address space is owned.
    ByteOffsetRegisterAccessor(vuifw::InstructionTarget& bus,
                               vuifw::ContextInterface& addressSpace) noexcept
        : bus_(&bus), addressSpace_(&addressSpace) {}

    // The register word (0 when the bus delivered nothing).
    uint64_t read(uint32_t byteOffset, Status& status) const;
    // value: the low 32 bits are the register word.
    void write(uint32_t byteOffset, uint64_t value, Status& status) const;

  private:
    vuifw::InstructionTarget* bus_;
    vuifw::ContextInterface* addressSpace_;
};

}  // namespace vuumbraconfig
