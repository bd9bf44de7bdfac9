// The probe-compensation output of a device: the hardware's pulse generator,
// routed from its signal to a front-panel terminal through the route-control
// session. The generator runs exactly while the route is wanted: a failed
// switch-on leaves it off, a failed switch-off leaves it on (route and
// generator still on, as the attribute that restores its value says), and
// destruction always ends with the generator off.
#pragma once

#include <string>

#include "rocout/RouteSetting.h"
#include "vusdo/session/ProbeCompensationInterface.h"

namespace rocout {
class RoCoSessionInterface;
}  // namespace rocout

namespace vusdo {

class HardwareInterface;

class ProbeCompensation : public ProbeCompensationInterface {
  public:
    // Neither the hardware nor the session is owned; both must outlive the
    // object. The route goes from signal to terminal on the routing device.
    ProbeCompensation(HardwareInterface& hardware, rocout::RoCoSessionInterface& routingSession,
                      const std::string& routingDevice, const std::string& terminal,
                      const std::string& signal);
    ProbeCompensation(const ProbeCompensation&) = delete;
    ProbeCompensation& operator=(const ProbeCompensation&) = delete;
    // Disables, swallowing every failure; the generator is switched off even
    // when releasing the route failed.
    ~ProbeCompensation() override;

    // Switches the generator on, then connects the route; when connecting
    // fails the generator is switched off again and the failure passes on.
    void enable() override;
    // Releases the route, then switches the generator off; when releasing
    // fails the generator stays on, and when switching off fails the route is
    // connected again; either failure passes on.
    void disable() override;

  private:
    // Switches the generator off, ignoring a failure to do so.
    void switchOffQuietly() noexcept;
    // Connects the route again, ignoring a failure to do so.
    void reconnectQuietly() noexcept;

    HardwareInterface* hardware_;
    rocout::RouteSetting route_;
};

}  // namespace vusdo
