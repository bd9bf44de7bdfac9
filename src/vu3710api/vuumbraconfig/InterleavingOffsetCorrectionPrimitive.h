// The FPGA's interleaving offset correction of the ADC's interleaved cores:
// loads a channel's coefficients and control word, switches its correction
// on or off, and remembers per channel the on/off state its caller asked it
// to remember. Failures are thrown.
#pragma once

#include <cstdint>

#include "codegen/armgen/umbraRegMaps/InterleavingOffsetCorrectionRegMap.h"
#include "vuumbraconfig/BoundFpgaMap.h"

namespace vuifw {
class Context;
class FIFORegBus;
}  // namespace vuifw

namespace vuumbraconfig {

class SettlingTimersPrimitive;

class InterleavingOffsetCorrectionPrimitive {
  public:
    // boardFpga: the board FPGA space (511) holding the block's space (514).
    // A missing space or a map version it does not accept is thrown; nothing
    // is written. settling is not owned.
    InterleavingOffsetCorrectionPrimitive(vuifw::FIFORegBus& bus, vuifw::Context& boardFpga,
                                          SettlingTimersPrimitive* settling);
    virtual ~InterleavingOffsetCorrectionPrimitive() = default;
    InterleavingOffsetCorrectionPrimitive(const InterleavingOffsetCorrectionPrimitive&) = delete;
    InterleavingOffsetCorrectionPrimitive& operator=(const InterleavingOffsetCorrectionPrimitive&) =
        delete;

    // Selects channel (when it changed), writes the coefficients (low 18 bits
    // of each), the fine coefficients, the control word and the load strobe,
    // every call; the first failure skips the rest. Bit 9 of the settling
    // block's channel-0 register is set in any case, then a failure is
    // thrown, also while another exception propagates.
    void setCorrection(uint8_t channel, uint32_t coefficient0Bits, uint32_t coefficient1Bits,
                       uint32_t coefficient2Bits, uint32_t fineCoefficient0Bits,
                       uint32_t fineCoefficient1Bits, uint32_t controlWord);
    // With remember, first keeps enable as channel 0's or 1's state (another
    // channel throws -52003 and writes nothing); then selects channel and
    // writes Control's bits 0 (enable) and 1, every call.
    void writeControl(uint8_t channel, bool enable, bool bit1, bool remember);
    // The remembered state of channel 0 or 1 (valid 0 when none); another
    // channel throws -52003. No bus access.
    uint8_t readControlState(uint8_t channel, uint8_t& enable, uint8_t& valid) const;

    umbraRegMaps::tInterleavingOffsetCorrectionRegMap& map() noexcept { return block_.map; }

  private:
    using Status = nVUAPALS100::tStatus;

    void selectChannel(uint8_t channel, Status& status);

    BoundFpgaMap<umbraRegMaps::tInterleavingOffsetCorrectionRegMap> block_;
    SettlingTimersPrimitive* settling_;
    uint8_t rememberedEnable0_ = 0;
    uint8_t rememberedValid0_ = 0;
    uint8_t rememberedEnable1_ = 0;
    uint8_t rememberedValid1_ = 0;
};

}  // namespace vuumbraconfig
