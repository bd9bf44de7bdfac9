// One FPGA subsystem's registers as the register maps and primitives reach
// them: a register read or write at an address relative to the subsystem's
// address space, one bus request per call with a fixed 1000 ms timeout. The
// accessor makes no status check of its own: the bus does nothing when the
// status already holds an error.
#pragma once

#include <cstdint>

#include "support/vuapal/ApalStatus.h"

namespace vuifw {

class InstructionTarget;
class ContextInterface;

class RegisterAccess {
  public:
    using Status = nVUAPALS100::tStatus;

    static constexpr int32_t kRequestTimeoutMs = 1000;

    // Neither bus nor address space is owned; both outlive the accessor.
    RegisterAccess(InstructionTarget* bus, ContextInterface* addressSpace,
                   bool acknowledgedWrites) noexcept
        : bus_(bus), addressSpace_(addressSpace), acknowledgedWrites_(acknowledgedWrites) {}

    // The value the bus delivered (0 when the status already held an error;
    // not meaningful when the read failed). The sized reads return the full
    // value too: the caller keeps the bits it needs.
    uint64_t read(uint32_t address, Status& status) const;
    uint64_t read8(uint32_t address, Status& status) const { return read(address, status); }
    uint64_t read16(uint32_t address, Status& status) const { return read(address, status); }
    uint64_t read32(uint32_t address, Status& status) const { return read(address, status); }

    void write(uint32_t address, uint64_t value, Status& status) const;
    // The value masked to its low 8, 16 or 32 bits.
    void write8(uint32_t address, uint32_t value, Status& status) const {
        write(address, value & 0xFFu, status);
    }
    void write16(uint32_t address, uint32_t value, Status& status) const {
        write(address, value & 0xFFFFu, status);
    }
    void write32(uint32_t address, uint32_t value, Status& status) const {
        write(address, value, status);
    }

    InstructionTarget* bus() const noexcept { return bus_; }
    ContextInterface* addressSpace() const noexcept { return addressSpace_; }
    bool acknowledgedWrites() const noexcept { return acknowledgedWrites_; }

  private:
    InstructionTarget* bus_;
    ContextInterface* addressSpace_;
    bool acknowledgedWrites_;
};

}  // namespace vuifw
