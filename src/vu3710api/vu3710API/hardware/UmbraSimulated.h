// The simulated module: the simulated device with this module's four channel
// and converter operations, which it accepts; the channel's bandwidth commit
// stores the channel's range and offset for the waveform generator.
#pragma once

#include <cstdint>

#include "vu3710API/hardware/UmbraHardwareInterface.h"
#include "vusdo/hardware/SimulatedDevice.h"

namespace vu3710API {

class UmbraSimulated : public vusdo::SimulatedDevice, public UmbraHardwareInterface {
  public:
    explicit UmbraSimulated(int32_t productCode);
    ~UmbraSimulated() override = default;

    int32_t productCode() const noexcept { return productCode_; }

    // Not supported: 0xBFFA0011.
    void notSupportedB() override;
    void setInterleavingOffsetCorrectionEnabled(uint32_t, bool) override {}
    void setChannelFilterMode(uint32_t, double) override {}
    void setAdcInterleavingEngineFrozen(bool) override {}
    void setBandwidthLimit(uint32_t channel, int32_t coupling, bool digitalCorrection,
                           bool skipOffsetSettling, double impedance, double range, double offset,
                           double bandwidth, double digitalRangeAdjust) override;

    // A record still waiting for its trigger is waited for as on the module:
    // the fetch times out (0xBFFA8117) once timeoutMs has passed (-1: no
    // limit; 0 at once). No trigger can reach the device while the fetch
    // holds the session, so such a wait ends with the time-out. Otherwise
    // the simulated device's fetch.
    void fetch(vusdo::FetchContext& context, int32_t timeoutMs) override;
    // The same wait, then the simulated device's check of the window.
    bool settleFetch(vusdo::FetchContext& context, int32_t timeoutMs) override;

  protected:
    // The window a real fetch gives the same request on a complete record,
    // refused with the same codes (records past the last, a start before the
    // record or past its end) and cut to the record's samples.
    FetchSpan resolveFetchSpan(const FetchRequest& request, const RecordShape& shape) override;

  private:
    // Returns once record is triggered; raises the time-out when timeoutMs
    // passes first. Sleeps between looks, on the library's clock.
    void waitForTrigger(uint64_t record, int32_t timeoutMs);

    int32_t productCode_;
};

}  // namespace vu3710API
