// The settling block's register accessor: every write asks the FPGA for its
// acknowledgement and waits for it with a timeout the caller may change (the
// settling wait is one such write); reads wait the bus's usual 1000 ms.
#pragma once

#include <cstdint>

#include "support/vuapal/ApalStatus.h"

namespace vuifw {
class InstructionTarget;
class ContextInterface;
}  // namespace vuifw

namespace vuumbraconfig {

class SettlingRegisterAccess {
  public:
    using Status = nVUAPALS100::tStatus;

    static constexpr int32_t kReadTimeoutMs = 1000;
    static constexpr int32_t kInitialWriteTimeoutMs = 5000;

    // Neither bus nor address space is owned; both outlive the accessor.
    SettlingRegisterAccess(vuifw::InstructionTarget* bus,
                           vuifw::ContextInterface* addressSpace) noexcept
        : bus_(bus), addressSpace_(addressSpace) {}

    uint64_t read(uint32_t address, Status& status) const;
    void write(uint32_t address, uint64_t value, Status& status) const;

    int32_t getWriteTimeout() const noexcept { return writeTimeoutMs_; }
    void setWriteTimeout(int32_t milliseconds) noexcept { writeTimeoutMs_ = milliseconds; }

  private:
    vuifw::InstructionTarget* bus_;
    vuifw::ContextInterface* addressSpace_;
    int32_t writeTimeoutMs_ = kInitialWriteTimeoutMs;
};

}  // namespace vuumbraconfig
