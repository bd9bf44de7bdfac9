// The AD5623 phase DAC (device 2 of the CPLD's serial link) whose two
// outputs trim the reference clock, and the board FPGA registers that keep
// the last DAC A code (register 3) and a phase value (register 4) while the
// device is closed. Failures are thrown.
#pragma once

#include <cstdint>

#include "codegen/armgen/umbraRegMaps/AD5623.h"
#include "vuifw/RegisterAccess.h"

namespace umbraRegMaps {
class tKestrelWSFpgaRegMap;
}

namespace vuifw {
class Context;
class FIFORegBus;
}  // namespace vuifw

namespace vuumbraconfig {

class CPLDPrimitive;
class SettlingTimersPrimitive;

class PhaseDACPrimitive {
  public:
    // AD5623 commands.
    static constexpr uint8_t kWriteAndUpdate = 3;
    static constexpr uint8_t kPowerUpDown = 4;
    static constexpr uint8_t kSoftwareReset = 5;
    static constexpr uint8_t kReferenceSetUp = 7;

    // context: the configuration address space (500) holding the DAC's
    // space (508). The CPLD, settling timers and board FPGA map outlive the
    // primitive. Nothing is written.
    PhaseDACPrimitive(vuifw::FIFORegBus& bus, vuifw::Context& context, CPLDPrimitive& cpld,
                      SettlingTimersPrimitive& settling, umbraRegMaps::tKestrelWSFpgaRegMap& fpgaMap);
    virtual ~PhaseDACPrimitive() = default;
    PhaseDACPrimitive(const PhaseDACPrimitive&) = delete;
    PhaseDACPrimitive& operator=(const PhaseDACPrimitive&) = delete;

    // The command word's fields, sent when the word changed or is unsent;
    // the caller selects the device.
    void writeCommandWord(uint16_t data, uint8_t address, uint8_t command, bool bit1, bool bit0);
    // Software reset, power-up of both DACs, internal reference on.
    void initialize();
    // The low 12 bits of code to DAC A, deselect, a settling timer, and with
    // mirrorToFpga the code and enabled flag to board register 3.
    void writeDacACode(uint16_t code, uint32_t settlingTicks, bool mirrorToFpga);
    // The low 12 bits of code to DAC B and a settling timer before the
    // deselect.
    void writeDacBCode(uint16_t code, uint32_t settlingTicks);
    // Board register 3 read twice: code from the first read, enabled from
    // the second. A failed read leaves the shadow's value.
    void readFpgaPhaseDacState(int16_t& code, bool& enabled);
    // Board register 4's bits as a double.
    double readFpgaPhaseValue();
    // Written when its bits differ from the shadow's or the register is dirty.
    void writeFpgaPhaseValue(double value);

    umbraRegMaps::tAD5623& map() noexcept { return map_; }

  private:
    vuifw::Context& space_;
    CPLDPrimitive& cpld_;
    SettlingTimersPrimitive& settling_;
    vuifw::RegisterAccess access_;
    umbraRegMaps::tAD5623 map_;
    umbraRegMaps::tKestrelWSFpgaRegMap& fpgaMap_;
};

}  // namespace vuumbraconfig
