// The FPGA's per-channel digital gain and offset correction: one block shared
// by both channels through its channel select. Failures are thrown.
#pragma once

#include <cstdint>

#include "codegen/armgen/umbraRegMaps/DigitalCorrectionRegMap.h"
#include "vuumbraconfig/BoundFpgaMap.h"

namespace vuifw {
class Context;
class FIFORegBus;
}  // namespace vuifw

namespace vuumbraconfig {

class DigitalCorrectionPrimitive {
  public:
    // boardFpga: the board FPGA space (511) holding the block's space (550).
    // A missing space or a map version it does not accept is thrown; nothing
    // is written.
    DigitalCorrectionPrimitive(vuifw::FIFORegBus& bus, vuifw::Context& boardFpga);
    virtual ~DigitalCorrectionPrimitive() = default;
    DigitalCorrectionPrimitive(const DigitalCorrectionPrimitive&) = delete;
    DigitalCorrectionPrimitive& operator=(const DigitalCorrectionPrimitive&) = delete;

    // Selects channel (written when it changed or is unsent), then writes the
    // gain (16 bits, 14 fraction bits) and, after a successful gain, the
    // offset (bits 0-17, 17 fraction bits). A failure is thrown at once, also
    // while another exception propagates.
    void setCoefficients(uint8_t channel, uint16_t gainBits, uint32_t offsetBits);
    // Selects channel, then writes value's low 8 bits to Control.
    void writeControl(uint8_t channel, uint8_t value);
    // The block's status byte from the hardware; after a failure while
    // another exception propagates, the last value read (0 when none).
    uint8_t readStatus();

    umbraRegMaps::tDigitalCorrectionRegMap& map() noexcept { return block_.map; }

  private:
    using Status = nVUAPALS100::tStatus;

    void selectChannel(uint8_t channel, Status& status);

    BoundFpgaMap<umbraRegMaps::tDigitalCorrectionRegMap> block_;
};

}  // namespace vuumbraconfig
