// The AD5541 offset DAC of one channel (device 5 or 6 of the CPLD's serial
// link): each new code starts a settling timer. Failures are thrown.
#pragma once

#include <cstdint>

#include "codegen/armgen/umbraRegMaps/AD5541RegMap.h"
#include "vuifw/RegisterAccess.h"
#include "vuumbraconfig/SettledCode.h"

namespace vuifw {
class Context;
class FIFORegBus;
}  // namespace vuifw

namespace vuumbraconfig {

class CPLDPrimitive;
class SettlingTimersPrimitive;

class OffsetDACPrimitive {
  public:
    static constexpr uint32_t kShortSettlingTicks = 100000;
    static constexpr uint32_t kLongSettlingTicks = 200000;

    // context: the configuration address space (500) holding the DAC's
    // space (505, instance = channel). Nothing is written.
    OffsetDACPrimitive(vuifw::FIFORegBus& bus, vuifw::Context& context, uint8_t channel,
                       CPLDPrimitive& cpld, SettlingTimersPrimitive& settling);
    virtual ~OffsetDACPrimitive() = default;
    OffsetDACPrimitive(const OffsetDACPrimitive&) = delete;
    OffsetDACPrimitive& operator=(const OffsetDACPrimitive&) = delete;

    // The code reaches the chip when it changed or the register is dirty; a
    // code other than the last settled one starts 100000 ticks (short) or
    // 200000.
    void writeCodeWithSettling(uint16_t code, bool shortSettle);
    void writeCode(uint16_t code) { writeCodeWithSettling(code, false); }

    umbraRegMaps::tAD5541RegMap& map() noexcept { return map_; }

  private:
    CPLDPrimitive& cpld_;
    vuifw::Context& space_;
    uint8_t channel_;
    vuifw::RegisterAccess access_;
    umbraRegMaps::tAD5541RegMap map_;
    SettlingTimersPrimitive& settling_;
    SettledCode<uint16_t> settled_{0x8000};
};

}  // namespace vuumbraconfig
