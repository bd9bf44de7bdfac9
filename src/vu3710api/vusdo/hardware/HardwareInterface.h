// The abstract device through which everything above the hardware reaches it;
// the real and the simulated device implement it. Every operation reports a
// failure by throwing vuerr::Exception.
#pragma once

#include <cstdint>
#include <string>

#include "vusdo/hardware/SynchronizationInterface.h"

namespace vusdo {

class HardwareInterface : public SynchronizationInterface {
  public:
    ~HardwareInterface() override = default;
    virtual double readTemperature() = 0;
    // The onboard acquisition memory size in bytes.
    virtual uint64_t getHardwareTraits() = 0;
    // The datapath's time count.
    virtual uint64_t readDatapathStatus() = 0;
    virtual bool isPllLocked() = 0;
    virtual std::string getDeviceInformation() = 0;
};

}  // namespace vusdo
