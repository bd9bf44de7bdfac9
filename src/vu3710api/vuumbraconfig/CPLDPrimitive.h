// The board CPLD as the configuration code drives it: the analog front-end
// path of both channels, the overload-reset pulses, clock selection and
// clock output, ADC control, the serial-link device select and the revision
// date. It owns the CPLD register map and its accessor; failures are thrown.
#pragma once

#include <cstdint>

#include "codegen/armgen/umbraRegMaps/UmbraDcCpld.h"
#include "vuifw/RegisterAccess.h"

namespace hsaiKestrel {
class ChannelSettings;
}

namespace vuifw {
class Context;
class FIFORegBus;
}  // namespace vuifw

namespace vuumbraconfig {

// Devices of the serial link (register 11).
enum SpiDevice : uint8_t {
    kSpiAdc = 0,
    kSpiClockChip = 1,
    kSpiPhaseDac = 2,
    kSpiLevelTranslator0 = 3,
    kSpiLevelTranslator1 = 4,
    kSpiOffsetDac0 = 5,
    kSpiOffsetDac1 = 6,
    kSpiCalibrationDac = 7,
    kSpiFrontEnd0 = 8,
    kSpiFrontEnd1 = 9,
    kSpiNone = 10,
};

class CPLDPrimitive {
  public:
    // context: the configuration address space (500) holding the CPLD's
    // space (502). Nothing is read from or written to the CPLD.
    CPLDPrimitive(vuifw::FIFORegBus& bus, vuifw::Context& context);
    virtual ~CPLDPrimitive() = default;
    CPLDPrimitive(const CPLDPrimitive&) = delete;
    CPLDPrimitive& operator=(const CPLDPrimitive&) = delete;

    // Always written. A failure is not thrown while another exception
    // propagates, so chip code may deselect on its failure paths.
    void selectSpiDevice(uint8_t device);
    // Clock select (bits 0-3) and mode (bits 4-5), written when changed.
    void writeClockSelect(uint8_t select, uint8_t mode);
    // Register 7 from the clock select read back: exporting needs select 2.
    // Returns the selection read back.
    uint8_t configureClockOutput(bool exportClock);
    void writeAdcControl(bool reset, bool bit4, bool bit5);
    // A 150 ms pulse of channel 0's or 1's overload reset; other channels
    // do nothing.
    void resetChannelOverload(int channel);
    // Channel 0 or 1 (others do nothing); always written.
    void writeFrontEndPath(int channel, bool dcPath, uint8_t pathCode, bool fiftyOhm,
                           bool offsetLimit, bool lowRangeOffset);
    // The front-end path of settings' channel; value errors are thrown
    // before anything is written.
    void applyChannelSettings(const hsaiKestrel::ChannelSettings& settings, bool alternatePath);
    // Path code 5 with the DC-path and 50-ohm bits, register 0 then 1.
    void writeDefaultAnalogPaths();
    // BCD bytes read afresh; at a failure the failed and later outputs get
    // their shadow values.
    void readRevisionDate(uint8_t& year, uint8_t& month, uint8_t& day, uint8_t& hour);

    // The front-end path code of an impedance (1 50 ohm, 2 1 Mohm) and
    // stage; throws 0xBFFA8321 for another impedance, 0xBFFA8326 for a stage
    // outside 0-2 at 1 Mohm.
    static uint8_t pathCode(uint32_t impedance, int32_t stage, bool alternatePath);

    umbraRegMaps::tUmbraDcCpld& map() noexcept { return map_; }

  private:
    vuifw::Context& space_;
    vuifw::RegisterAccess access_;
    umbraRegMaps::tUmbraDcCpld map_;
};

}  // namespace vuumbraconfig
