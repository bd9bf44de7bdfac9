// The analog front-end chip of one channel (device 8 or 9 of the CPLD's
// serial link), programmed with one 24-bit control word: gain control,
// 1 Mohm path, overload reset, DC coupling, bandwidth, AC DAC code and range
// group. A new AC DAC code starts a settling timer. Failures are thrown.
#pragma once

#include <cstdint>

#include "codegen/armgen/umbraRegMaps/Varnb071212RegMap.h"
#include "vuifw/RegisterAccess.h"
#include "vuumbraconfig/SettledCode.h"

namespace hsaiKestrel {
class ChannelSettings;
}

namespace vuifw {
class Context;
class FIFORegBus;
}  // namespace vuifw

namespace vuumbraconfig {

class CPLDPrimitive;
class SettlingTimersPrimitive;

class VarnPrimitive {
  public:
    static constexpr uint32_t kAcDacSettlingTicks = 40000;

    // context: the configuration address space (500) holding the chip's
    // space (507, instance = channel). cpld and settling outlive the
    // primitive and are only stored (the settling timers may be built
    // later). Nothing is written.
    VarnPrimitive(vuifw::FIFORegBus& bus, vuifw::Context& context, uint8_t channel,
                  CPLDPrimitive* cpld, SettlingTimersPrimitive* settling);
    virtual ~VarnPrimitive() = default;
    VarnPrimitive(const VarnPrimitive&) = delete;
    VarnPrimitive& operator=(const VarnPrimitive&) = delete;

    // The whole word packed from settings (value errors thrown before any
    // select), written when changed, then the AC DAC settling and the
    // deselect.
    void applyChannelSettings(const hsaiKestrel::ChannelSettings& settings, uint8_t forced);
    // Bit 4 set, then cleared, each written; the chip stays selected.
    void resetOverload();
    // Bits 11-21 from code, then its settling; the chip stays selected.
    void writeAcDacCode(uint16_t code);
    // The 1 Mohm path bit cleared, then the deselect (also after a failed
    // write, whose failure follows).
    void writeDefaultState();

    umbraRegMaps::tVarnb071212RegMap& map() noexcept { return map_; }

  private:
    void selectChip();
    void settle(uint16_t code);

    uint8_t channel_;
    vuifw::Context& space_;
    vuifw::RegisterAccess access_;
    umbraRegMaps::tVarnb071212RegMap map_;
    CPLDPrimitive* cpld_;
    SettlingTimersPrimitive* settling_;
    SettledCode<uint16_t> settled_{0};
};

}  // namespace vuumbraconfig
