// What the device needs of an FPGA time measurement block: the interval from
// the synchronisation pulse to the trigger clock, armed, fetched and re-armed.
// Every operation throws vuerr::Exception on failure.
#pragma once

#include <cstdint>

namespace vusyncidl {

class MeasurementPrimitiveInterface {
  public:
    virtual ~MeasurementPrimitiveInterface() = default;
    // Disables, resets and re-enables the block (waits for the reset to end).
    virtual void reset() = 0;
    // Arms the next measurement.
    virtual void start() = 0;
    // The armed measurement in seconds; timeoutMs -1 waits without limit.
    virtual double fetchSeconds(int32_t timeoutMs) = 0;
    virtual void disable() = 0;
    // The measurement clock in Hz (> 0).
    virtual void setClockRate(double hz) = 0;
    // The armed measurement as counts: coarse in 10 ns periods, fine in steps
    // of the measurement clock's fine interpolation.
    virtual void fetch(int32_t timeoutMs, uint32_t* coarse, uint16_t* fine) = 0;
    virtual void setConfigFlag(bool flag) = 0;
    virtual void setConfigByte(uint8_t value) = 0;
    virtual void pulseAuxStrobe() = 0;
};

}  // namespace vusyncidl
