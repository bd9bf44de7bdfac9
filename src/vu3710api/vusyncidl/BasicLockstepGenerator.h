// The Lockstep generator block of the FPGA (subsystem 701) over its
// generated register map. Every operation throws vuerr::Exception on failure.
#pragma once

#include <cstdint>

#include "codegen/armgen/basiclockstepgenregmap/BasicLockstepGenRegMap.h"
#include "vuifw/RegisterAccess.h"
#include "vusyncidl/LockstepGeneratorInterface.h"

namespace vuifw {
class Context;
class FIFORegBus;
}  // namespace vuifw

namespace vusyncidl {

class BasicLockstepGenerator final : public LockstepGeneratorInterface {
  public:
    static constexpr uint16_t getSubsystemId() noexcept { return 701; }

    // subsystem: the context of 701, instance 0; neither it nor bus is owned.
    BasicLockstepGenerator(vuifw::Context& subsystem, vuifw::FIFORegBus& bus);

    void configure(uint32_t high, uint32_t low) override;
    void setEnabled(bool enable) override;
    void adjustCoarse(int32_t amount, int32_t timeoutMs) override;
    void reset() override;

    basiclockstepgenregmap::tBasicLockstepGenRegMap& registerMap() noexcept { return map; }

  private:
    using Map = basiclockstepgenregmap::tBasicLockstepGenRegMap;

    vuifw::RegisterAccess access;
    Map map;
};

}  // namespace vusyncidl
