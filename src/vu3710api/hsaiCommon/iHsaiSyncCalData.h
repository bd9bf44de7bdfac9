// What the synchronisation code asks of a device's calibration data: the
// time-to-digital converter correction, the phase DAC code of a phase
// adjustment and the timebase calibration code.
#pragma once

#include <cstdint>

namespace hsaiCommon {

class iHsaiSyncCalData {
  public:
    virtual ~iHsaiSyncCalData() = default;
    virtual double evaluateTdcCalibration(uint32_t count, double step) const = 0;
    virtual uint32_t computePhaseDacCode(double* appliedAdjustment, double currentPosition,
                                         double requestedAdjustment, double period) const = 0;
    virtual uint16_t getTimebaseCalCode() const = 0;
};

}  // namespace hsaiCommon
