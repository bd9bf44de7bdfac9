// The device's timebase adjustment: a fine shift of the sample clock's phase
// through the phase DAC (onboard clock locked to an external or PXI reference
// only), wrapped into one period, or a coarse shift by whole steps of
// clock-synthesizer pulses; either is followed by a JESD link check.
#pragma once

#include <cstdint>

#include "vusyncidl/AdjustmentPrimitiveInterface.h"

namespace hsaiCommon {
class iHsaiSyncCalData;
}
namespace hsaiKestrel {
class KestrelDevCaps;
}
namespace vu3710API {
class HighLevelCommit;
}

namespace vuHsaiKestrelSync {

class KestrelAdjustmentPrimitive final : public vusyncidl::AdjustmentPrimitiveInterface {
  public:
    // The phase DAC takes 12 bits.
    static constexpr uint32_t kMaximumDacCode = 4095;
    static constexpr int32_t kSettleTimeLimitMs = 1000;

    // None of the three is owned; they outlive the primitive.
    KestrelAdjustmentPrimitive(vu3710API::HighLevelCommit& commit,
                               const hsaiCommon::iHsaiSyncCalData& calibration,
                               const hsaiKestrel::KestrelDevCaps& capabilities)
        : hlCommit(&commit), calibration(&calibration), deviceCapabilities(&capabilities) {}

    // Refused before anything is written: the phase DAC not usable in the
    // committed clock configuration (0xBFFA835B), no phase calibration
    // (0xBFFA8310), a calibration code that is no 12-bit DAC code
    // (0xBFFA9178). A failure of the settling wait or the JESD check leaves
    // the DAC and the stored phase moved.
    void applyFineAdjustment(bool absolute, double* appliedA, double* appliedB, bool* flag,
                             double value) override;
    // steps 0 does nothing; absolute with other steps is refused (-52002)
    // before anything is written. Two pulses per step, the count taken
    // modulo 65536 (-1 step: 65534 pulses).
    void applyCoarseAdjustment(int32_t steps, bool absolute, int32_t* appliedA, int32_t* appliedB,
                               bool* flag) override;

    // The pulses a coarse adjustment of steps issues at scale pulses per step.
    static uint16_t pulsesFor(int32_t steps, int32_t scale) noexcept {
        return static_cast<uint16_t>(static_cast<uint32_t>(steps) * static_cast<uint32_t>(scale));
    }

  private:
    vu3710API::HighLevelCommit* hlCommit;
    const hsaiCommon::iHsaiSyncCalData* calibration;
    const hsaiKestrel::KestrelDevCaps* deviceCapabilities;
};

}  // namespace vuHsaiKestrelSync
