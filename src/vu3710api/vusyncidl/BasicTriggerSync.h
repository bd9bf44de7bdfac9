// A trigger sync block of the FPGA (subsystem 704, instance 0 or 1) over its
// generated register map. Every operation writes the control register once and
// throws vuerr::Exception on failure.
#pragma once

#include <cstdint>

#include "codegen/armgen/basictriggersyncregmap/BasicTriggerSyncRegMap.h"
#include "vuifw/RegisterAccess.h"
#include "vusyncidl/TriggerSyncInterface.h"

namespace vuifw {
class Context;
class FIFORegBus;
}  // namespace vuifw

namespace vusyncidl {

class BasicTriggerSync final : public TriggerSyncInterface {
  public:
    static constexpr uint16_t getSubsystemId() noexcept { return 704; }

    // subsystem: a context of 704; neither it nor bus is owned.
    BasicTriggerSync(vuifw::Context& subsystem, vuifw::FIFORegBus& bus);

    void setEnabled(bool enable) override;
    void setPolarities(int32_t polarityA, int32_t polarityB) override;

    // The field value of a polarity code: 0 gives 1, 1 gives 0; any other
    // code throws -52005.
    static uint64_t toPolarityBit(int32_t polarity);

    basictriggersyncregmap::tBasicTriggerSyncRegMap& registerMap() noexcept { return map; }

  private:
    using Map = basictriggersyncregmap::tBasicTriggerSyncRegMap;

    // Writes the control register whatever its state.
    void writeControl();

    vuifw::RegisterAccess access;
    Map map;
};

}  // namespace vusyncidl
