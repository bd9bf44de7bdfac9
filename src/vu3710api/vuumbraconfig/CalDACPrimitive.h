// The AD5541 calibration DAC (device 7): its 32-bit code goes to the register
// unchanged; each new code starts a settling timer of the configured count.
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

class CalDACPrimitive {
  public:
    static constexpr int32_t kInitialSettlingTicks = 500000;

    // context: the configuration address space (500) holding the DAC's
    // space (506). Nothing is written.
    CalDACPrimitive(vuifw::FIFORegBus& bus, vuifw::Context& context, CPLDPrimitive& cpld,
                    SettlingTimersPrimitive& settling);
    virtual ~CalDACPrimitive() = default;
    CalDACPrimitive(const CalDACPrimitive&) = delete;
    CalDACPrimitive& operator=(const CalDACPrimitive&) = delete;

    void writeCode(int32_t code);
    // The count later code changes start; nothing is written.
    void setSettlingTicks(int32_t ticks) noexcept { settlingTicks_ = ticks; }

    umbraRegMaps::tAD5541RegMap& map() noexcept { return map_; }

  private:
    CPLDPrimitive& cpld_;
    vuifw::Context& space_;
    vuifw::RegisterAccess access_;
    umbraRegMaps::tAD5541RegMap map_;
    SettlingTimersPrimitive& settling_;
    SettledCode<int32_t> settled_{0x5555};
    int32_t settlingTicks_ = kInitialSettlingTicks;
};

}  // namespace vuumbraconfig
