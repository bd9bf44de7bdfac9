// The session's six read-only attributes computed from the hardware on every
// read: temperature, memory size, datapath count, PLL lock, device information
// and pending synchronisation changes.
#pragma once

#include <cstdint>
#include <string>

#include "atat/attributes/ReadOnlyFunctorAttribute.h"
#include "vusdo/hardware/HardwareInterface.h"

namespace vusdo {

class HardwareInfoAttributes {
  public:
    static constexpr int32_t kDeviceTemperature = 1150086;
    static constexpr int32_t kOnboardMemorySize = 1150069;
    static constexpr int32_t kDatapathStatus = 1150511;
    static constexpr int32_t kPllLockStatus = 1151303;
    static constexpr int32_t kFirmwareRevision = 1050510;
    static constexpr int32_t kLockstepAlignmentRequired = 1100146;

    // Builds and registers the six attributes in this order; on a failure the
    // ones already built leave the registry again.
    HardwareInfoAttributes(atat::AttributeRegistry& registry, HardwareInterface* hardware);
    HardwareInfoAttributes(const HardwareInfoAttributes&) = delete;
    HardwareInfoAttributes& operator=(const HardwareInfoAttributes&) = delete;
    // Destroys (and unregisters) them in reverse order.
    ~HardwareInfoAttributes();

  private:
    atat::ReadOnlyFunctorAttribute<double> deviceTemperature_;
    atat::ReadOnlyFunctorAttribute<long> onboardMemorySize_;
    atat::ReadOnlyFunctorAttribute<long> datapathStatus_;
    atat::ReadOnlyFunctorAttribute<bool> pllLockStatus_;
    atat::ReadOnlyFunctorAttribute<std::string> firmwareRevision_;
    atat::ReadOnlyFunctorAttribute<bool> lockstepAlignmentRequired_;
};

}  // namespace vusdo
