// The time-to-digital converter block of the FPGA (subsystem 703) over its
// generated register map: measures the interval from the synchronisation
// pulse to the next trigger-clock edge and converts it into seconds with the
// device's TDC calibration.
#pragma once

#include <cstdint>

#include "codegen/armgen/ClatterTDCRegMap/ClatterTDCRegMap.h"
#include "vuifw/RegisterAccess.h"
#include "vusyncidl/MeasurementPrimitiveInterface.h"

namespace hsaiCommon {
class iHsaiSyncCalData;
}
namespace vuifw {
class Context;
class FIFORegBus;
}  // namespace vuifw

namespace vuclattertdc {

class ClatterTDC final : public vusyncidl::MeasurementPrimitiveInterface {
  public:
    static constexpr uint16_t getUid() noexcept { return 703; }
    // The coarse count the block reports lags the interval by this many periods.
    static constexpr uint32_t kCoarseOffset = 10;
    static constexpr double kCoarsePeriodSeconds = 1e-8;

    // calibration, subsystem (the context of 703) and bus are not owned and
    // outlive the primitive; clockRate is the measurement clock in Hz (a rate
    // that is not positive is refused as setClockRate refuses it).
    ClatterTDC(const hsaiCommon::iHsaiSyncCalData& calibration, vuifw::Context& subsystem,
               vuifw::FIFORegBus& bus, double clockRate);

    void reset() override;
    void start() override;
    double fetchSeconds(int32_t timeoutMs) override;
    void disable() override;
    void setClockRate(double hz) override;
    // Refuses a coarse count that would wrap when the offset is added
    // (above 0xFFFFFFF5) as an invalid measurement.
    void fetch(int32_t timeoutMs, uint32_t* coarse, uint16_t* fine) override;
    void setConfigFlag(bool flag) override;
    void setConfigByte(uint8_t value) override;
    void pulseAuxStrobe() override;

    double clockRate() const noexcept { return clockRate_; }
    ClatterTDCRegMap::tClatterTDCRegMap& registerMap() noexcept { return map; }

  private:
    using Map = ClatterTDCRegMap::tClatterTDCRegMap;

    // setAndWrite of f without force, thrown on failure.
    void writeThrough(const arm::FieldRef& f, uint64_t value);
    // Reads f from the block; a failure is thrown (or, while another
    // exception unwinds, the shadow's value returned).
    uint64_t readBack(const arm::FieldRef& f);
    // Polls f until it reads awaited or timeoutMs (-1: none) has passed;
    // whether it was seen.
    bool pollUntil(const arm::FieldRef& f, uint64_t awaited, int32_t timeoutMs);

    const hsaiCommon::iHsaiSyncCalData* calibration;
    double clockRate_;
    vuifw::RegisterAccess access;
    Map map;
};

}  // namespace vuclattertdc
