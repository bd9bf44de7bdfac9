// Where the hardware object gets the configuration, acquisition and
// synchronisation machinery it builds over the register bus: one factory per
// part. The process installs the factories of the parts this build provides;
// a part without a factory makes the hardware initialisation fail with
// -52006. Tests install recording fakes for the lifetime of an override.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "vu3710API/hardware/AcquisitionEngine.h"
#include "vu3710API/hardware/HighLevelCommit.h"
#include "vu3710API/hardware/HighLevelVerify.h"
#include "vu3710API/hardware/ScopeFpgaSubsystems.h"
#include "vu3710API/hardware/SynchronizationBlocks.h"
#include "vuKestrelDevCaps/KestrelDevCaps.h"
#include "vuUmbraCalData/UmbraCalData.h"
#include "vuapal/ForkSteps.h"

namespace vuifw {
class FIFORegBus;
class Context;
}  // namespace vuifw

namespace vu3710API {

using DeviceCapabilities = boost::shared_ptr<hsaiKestrel::KestrelDevCaps>;
using CalibrationData = std::shared_ptr<vuUmbraCalData::UmbraCalData>;

struct UmbraHardwareParts {
    std::function<std::unique_ptr<HighLevelVerify>(const DeviceCapabilities&,
                                                   const CalibrationData&)>
        makeVerify;
    // (bus, board context, device path, commit time-out)
    std::function<std::unique_ptr<HighLevelCommit>(vuifw::FIFORegBus&, vuifw::Context&,
                                                   const std::string&, uint32_t)>
        makeCommit;
    // (FPGA session, bus, board context, instance)
    std::function<std::unique_ptr<AcquisitionEngine>(uint32_t, vuifw::FIFORegBus&, vuifw::Context&,
                                                     uint32_t)>
        makeEngine;
    std::function<std::unique_ptr<SynchronizationBlocks>(HighLevelCommit&, const CalibrationData&,
                                                         const DeviceCapabilities&,
                                                         vuifw::FIFORegBus&, vuifw::Context&)>
        makeSync;
    // (FPGA session, bus, board context)
    std::function<std::unique_ptr<ScopeFpgaSubsystems>(uint32_t, vuifw::FIFORegBus&,
                                                       vuifw::Context&)>
        makeScope;
};

// The factories installed in this process (a copy).
UmbraHardwareParts installedUmbraHardwareParts();

// Installs other factories while it lives and restores the previous ones.
class UmbraHardwarePartsOverride {
  public:
    explicit UmbraHardwarePartsOverride(UmbraHardwareParts parts);
    UmbraHardwarePartsOverride(const UmbraHardwarePartsOverride&) = delete;
    UmbraHardwarePartsOverride& operator=(const UmbraHardwarePartsOverride&) = delete;
    ~UmbraHardwarePartsOverride();

  private:
    UmbraHardwareParts previous_;
};

// The installed factories' lock across a fork: held by the forking thread
// (so that the child finds the factories whole), made afresh in the child.
nVUAPAL000::tForkSteps umbraHardwarePartsForkSteps() noexcept;

}  // namespace vu3710API
