// The board's ADS54J40 converter: the start-up sequence run after every
// clock commit, each channel's interleaved-core offsets, and the register
// steps the commit runs around clocking and acquisition. It owns the ADC's
// paged accessor and the register map shadowing the chip; every operation
// routes the serial link to the ADC first and leaves it routed there.
// Failures are thrown as vuerr::Exception.
#pragma once

#include <cstdint>
#include <memory>

#include "codegen/armgen/umbraRegMaps/ADS54J40.h"
#include "vuumbraconfig/ADS54J40/ADS54J40MemoryAccessor.h"

namespace hsaiKestrel {
class AdcCoreOffsets;
}

namespace vuifw {
class Context;
class FIFORegBus;
}  // namespace vuifw

namespace vuumbraconfig {

class CPLDPrimitive;

class ADCPrimitive {
  public:
    // configuration: the configuration address space (500) holding the ADC
    // windows. None is owned. A missing window or a map version the space
    // does not accept is thrown; nothing reaches the chip.
    ADCPrimitive(vuifw::FIFORegBus* bus, vuifw::Context* configuration, CPLDPrimitive* cpld);
    virtual ~ADCPrimitive() = default;
    ADCPrimitive(const ADCPrimitive&) = delete;
    ADCPrimitive& operator=(const ADCPrimitive&) = delete;

    // Resets the chip and runs its start-up on a fresh shadow of its reset
    // values, then pauses 2 ms. A failure before the shadow of the new
    // configuration is complete keeps the previous shadow.
    void initialize();
    // Channel 0 or 1: the enable and the four cores' offsets, each register
    // written when it changed; another channel writes nothing.
    void writeCoreOffsets(const hsaiKestrel::AdcCoreOffsets& offsets, uint8_t channel);
    // Both channels' register 0x?068 to 0x02, 5 ms, then 0x82; nothing when
    // enable is false.
    void strobeRegister68(bool enable);
    // Set and clear bit 2 of both channels' register 0x?068 (with the
    // registers the set needs), only on a change of the remembered state.
    void setDigitalRegister68Bit2();
    void clearDigitalRegister68Bit2();
    // Bit 7 of 0x1054; a failure is not thrown while another exception
    // propagates.
    void setRegister1054Bit7();

    umbraRegMaps::tADS54J40& map() noexcept { return *map_; }
    ADS54J40MemoryAccessor& accessor() noexcept { return accessor_; }
    bool register68Bit2Set() const noexcept { return register68Bit2Set_; }

  private:
    std::unique_ptr<umbraRegMaps::tADS54J40> freshMap();

    vuifw::FIFORegBus* bus_;
    vuifw::Context* configuration_;
    ADS54J40MemoryAccessor accessor_;
    std::unique_ptr<umbraRegMaps::tADS54J40> map_;
    CPLDPrimitive* cpld_;
    bool register68Bit2Set_ = false;
};

}  // namespace vuumbraconfig
