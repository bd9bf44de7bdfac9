// The sync pulse generator block of the FPGA (subsystem 702) over its
// generated register map; sendPulse throws vuerr::Exception on failure.
#pragma once

#include <cstdint>

#include "codegen/armgen/basicsyncpulsegenregmap/BasicSyncPulseGenRegMap.h"
#include "vuifw/RegisterAccess.h"
#include "vusyncidl/SyncPulseGeneratorInterface.h"

namespace vuifw {
class Context;
class FIFORegBus;
}  // namespace vuifw

namespace vusyncidl {

class BasicSyncPulseGenerator final : public SyncPulseGeneratorInterface {
  public:
    static constexpr uint16_t getSubsystemId() noexcept { return 702; }

    // subsystem: the context of 702, instance 0; neither it nor bus is owned.
    BasicSyncPulseGenerator(vuifw::Context& subsystem, vuifw::FIFORegBus& bus);

    // Writes the pulse strobe once per call.
    void sendPulse() override;

    basicsyncpulsegenregmap::tBasicSyncPulseGenRegMap& registerMap() noexcept { return map; }

  private:
    using Map = basicsyncpulsegenregmap::tBasicSyncPulseGenRegMap;

    vuifw::RegisterAccess access;
    Map map;
};

}  // namespace vusyncidl
