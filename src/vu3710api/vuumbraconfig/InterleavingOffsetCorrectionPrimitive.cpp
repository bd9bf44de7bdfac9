/*
 * Loads interleaving correction coefficients into a block shared by the channels and switches the
 * correction per channel. Every hardware operation selects the channel first and carries one
 * status through its writes, so the first failure skips the rest. Beside the hardware path, a
 * small software record keeps the last on/off state that a caller asked to have remembered, and
 * reads of that state use only the record.
 */
#include "vuumbraconfig/InterleavingOffsetCorrectionPrimitive.h"

#include "codes/DeviceStatusCodes.h"
#include "vuumbraconfig/SettlingTimersPrimitive.h"
#include "vuumbraconfig/ThrowIfStatusFailed.h"

namespace vuumbraconfig {

namespace {

using Map = umbraRegMaps::tInterleavingOffsetCorrectionRegMap;

constexpr const char* kSource = "vuumbraconfig/InterleavingOffsetCorrectionPrimitive";
constexpr uint16_t kSpace = 514;
// Keeps the low 18 bits, the width of a coefficient field: 0x40001 becomes 0x00001. Higher bits
// are dropped without an error.
constexpr uint32_t kFieldMask = 0x3FFFF;

[[noreturn]] void throwUnknownChannel(uint32_t line) {
    vucodes::raise(vucodes::StatusCode{vuerr::kSoftwareFault, "nVUAPALS100_tStatus_kSoftwareFault"},
                   kSource, line, [](vuxlator::json1::OrderedDataWriter&) {});
}

}  // namespace

// The settling pointer is only stored here and first used in setCorrection, which does not test it
// for null.
InterleavingOffsetCorrectionPrimitive::InterleavingOffsetCorrectionPrimitive(
    vuifw::FIFORegBus& bus, vuifw::Context& boardFpga, SettlingTimersPrimitive* settling)
    : block_(bus, boardFpga, kSpace, kSource, __LINE__),
      settling_(settling) {}

void InterleavingOffsetCorrectionPrimitive::selectChannel(uint8_t channel, Status& status) {
    block_.map.setAndWrite(Map::kR6, channel, false, status);
}

void InterleavingOffsetCorrectionPrimitive::setCorrection(
    uint8_t channel, uint32_t coefficient0Bits, uint32_t coefficient1Bits,
    uint32_t coefficient2Bits, uint32_t fineCoefficient0Bits, uint32_t fineCoefficient1Bits,
    uint32_t controlWord) {
    Status status;
    selectChannel(channel, status);
    // set only fills the shadow value; the single write after the three fields sends them
    // together.
    block_.map.set(Map::kCoefficients_Coefficient0, coefficient0Bits & kFieldMask, status);
    block_.map.set(Map::kCoefficients_Coefficient1, coefficient1Bits & kFieldMask, status);
    block_.map.set(Map::kCoefficients_Coefficient2, coefficient2Bits & kFieldMask, status);
    block_.map.write(Map::kCoefficients, true, status);
    block_.map.set(Map::kFineCoefficients_Fine0, fineCoefficient0Bits & kFieldMask, status);
    block_.map.set(Map::kFineCoefficients_Fine1, fineCoefficient1Bits & kFieldMask, status);
    block_.map.write(Map::kFineCoefficients, true, status);
    block_.map.setAndWrite(Map::kControlWord, controlWord, true, status);
    // Comes last, after all coefficients and the control word have been written, so that the
    // strobe acts on a complete set.
    block_.map.setAndWrite(Map::kLoad_Strobe, 1, true, status);
    // Runs before the status is examined, so the bit is set even when a write above failed.
    settling_->setChannel0ConfigBit9(true);
    throwIfStatusFailed(status);
}

void InterleavingOffsetCorrectionPrimitive::writeControl(uint8_t channel, bool enable, bool bit1,
                                                         bool remember) {
    // The record is updated before any bus access: it holds the state that was requested, not one
    // confirmed by the hardware. Without remember, an earlier record stays as it was.
    if (remember) {
        if (channel == 0) {
            rememberedEnable0_ = enable ? 1 : 0;
            rememberedValid0_ = 1;
        } else if (channel == 1) {
            rememberedEnable1_ = enable ? 1 : 0;
            rememberedValid1_ = 1;
        } else {
            throwUnknownChannel(__LINE__);
        }
    }
    Status status;
    selectChannel(channel, status);
    block_.map.set(Map::kControl_Enable, enable ? 1 : 0, status);
    block_.map.set(Map::kControl_Bit1, bit1 ? 1 : 0, status);
    block_.map.write(Map::kControl, true, status);
    throwIfStatusFailed(status);
}

uint8_t InterleavingOffsetCorrectionPrimitive::readControlState(uint8_t channel, uint8_t& enable,
                                                                uint8_t& valid) const {
    // An invalid channel leaves both outputs untouched, since the throw comes before any
    // assignment. The return value repeats valid for use in a condition.
    if (channel == 0) {
        enable = rememberedEnable0_;
        valid = rememberedValid0_;
    } else if (channel == 1) {
        enable = rememberedEnable1_;
        valid = rememberedValid1_;
    } else {
        throwUnknownChannel(__LINE__);
    }
    return valid;
}

}  // namespace vuumbraconfig
