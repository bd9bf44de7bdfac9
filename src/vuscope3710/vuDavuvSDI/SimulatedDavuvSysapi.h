// Device properties of a simulated session: fixed calibration values and a
// name "Simulated_<vi>" that differs between sessions.
#pragma once

#include "vuDavuvSDI/DavuvSysapi.h"

namespace vuscopesdi {

// Simulated implementation of the device property interface. The two names are set in the
// constructor and no method here changes them afterwards. The session passed to the calibration
// methods is ignored.
class SimulatedDavuvSysapiImpl final : public DavuvSysapiInterface {
  public:
    SimulatedDavuvSysapiImpl(ViSession vi, const char* resourceName);

    int32_t selfCalibrate(ViSession vi) override;
    int32_t selfTest(ViSession vi) override;
    int32_t getSelfCalTemperature(ViSession vi, double* out) override;
    int32_t getExternalCalTemperature(ViSession vi, double* out) override;
    int32_t getSelfCalDate(ViSession vi, int32_t* year, int32_t* month, int32_t* day) override;
    int32_t getExternalCalDate(ViSession vi, int32_t* year, int32_t* month, int32_t* day) override;
    int32_t getResourceName(ViSession vi, vuhtl::String& out) override;
    int32_t getTarnResourceName(ViSession vi, vuhtl::String& out) override;
    int32_t getRoutingDeviceName(ViSession vi, vuhtl::String& out) override;
    // The constructor cannot return an error, so a failed name assignment shows up only here; ask
    // before relying on the names.
    int32_t getConstructionStatus() override { return constructionStatus_; }

  private:
    vuhtl::String resourceName_;
    vuhtl::String simulatedName_;
    // Starts at 0 and is overwritten at the end of the constructor.
    int32_t constructionStatus_ = 0;
};

}  // namespace vuscopesdi
