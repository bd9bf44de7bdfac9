// The aggregate of every configuration primitive of the board, with the FPGA
// public and board register maps it lends them, built in one fixed order; one
// flat set of operations for the high-level commit, including the state flags
// the FPGA keeps while it stays configured (power enabled, clock committed,
// committed clock configuration). Failures are thrown as vuerr::Exception.
#pragma once

#include <cstdint>
#include <vector>

#include "codegen/armgen/umbraRegMaps/KestrelWSFpgaRegMap.h"
#include "codegen/armgen/umbraRegMaps/RsPublicRegs.h"
#include "hsaiKestrel/AdcCoreOffsets.h"
#include "hsaiKestrel/ChannelSettings.h"
#include "hsaiKestrel/ClockSettings.h"
#include "vuUmbraHLConfig/SettlingDefaults.h"
#include "vuifw/RegisterAccess.h"
#include "vuumbraconfig/ADCPrimitive.h"
#include "vuumbraconfig/CPLDPrimitive.h"
#include "vuumbraconfig/CalDACPrimitive.h"
#include "vuumbraconfig/ClockingPrimitive.h"
#include "vuumbraconfig/DigitalCorrectionPrimitive.h"
#include "vuumbraconfig/EqualizationFilterPrimitive.h"
#include "vuumbraconfig/InterleavingOffsetCorrectionPrimitive.h"
#include "vuumbraconfig/LevelTranslatorPrimitive.h"
#include "vuumbraconfig/OffsetDACPrimitive.h"
#include "vuumbraconfig/PhaseDACPrimitive.h"
#include "vuumbraconfig/SettlingTimersPrimitive.h"
#include "vuumbraconfig/StatusPrimitive.h"
#include "vuumbraconfig/VarnPrimitive.h"

namespace vuifw {
// Forward declarations are enough here, since this header uses both types only through references
// and pointers.
class Context;
class FIFORegBus;
}  // namespace vuifw

namespace vuumbraconfig {

// Most calls that name a single primitive go straight to that member, so its preconditions and
// exceptions apply unchanged. Operations that pick a channel or combine several primitives are
// defined out of line. The object also owns the register maps its primitives borrow, which ties
// the order of the data members to the order of construction.
class ConfigPrimitives {
  public:
    // parent: the board context holding the configuration group (500) and
    // the board FPGA group (511). Nothing is written to the hardware.
    ConfigPrimitives(vuifw::FIFORegBus& bus, vuifw::Context& parent);
    virtual ~ConfigPrimitives() = default;
    // A copy would be wrong as well as costly: the interleaving correction keeps a plain pointer
    // to a settling block, and a copied pointer would still lead to the block of the source
    // object.
    ConfigPrimitives(const ConfigPrimitives&) = delete;
    ConfigPrimitives& operator=(const ConfigPrimitives&) = delete;

    // One primitive each.
    void initializeAdc() { adc_.initialize(); }
    void initializePhaseDac() { phaseDac_.initialize(); }
    void writePhaseDacA(uint16_t code, int32_t settlingTicks, bool mirror);
    void writePhaseDacB(uint16_t code, int32_t settlingTicks);
    void readFpgaPhaseDacState(int16_t& code, bool& enabled) {
        phaseDac_.readFpgaPhaseDacState(code, enabled);
    }
    double readFpgaPhaseValue() { return phaseDac_.readFpgaPhaseValue(); }
    void writeFpgaPhaseValue(double value) { phaseDac_.writeFpgaPhaseValue(value); }
    void writeCalDacCode(uint16_t code) { calDac_.writeCode(code); }
    void setCalDacSettlingTicks(int32_t ticks) { calDac_.setSettlingTicks(ticks); }
    void writeDigitalCorrectionControl(int32_t channel, uint8_t value);
    // Both values are raw fixed-point bits, not numbers to be converted here. With 14 fraction
    // bits a gain of 1.0 is 0x4000 (16384 / 16384); with 17 fraction bits an offset of 0.5 is
    // 0x10000 (65536 / 131072).
    void setDigitalCorrectionCoefficients(uint8_t channel, uint16_t gainBits, uint32_t offsetBits) {
        digitalCorrection_.setCoefficients(channel, gainBits, offsetBits);
    }
    // Blocks for at least 1 ms when channelMask is not 0. A mask of 2 loads channel 1 only; a
    // successful load then leaves the mask register at 3, not at 2.
    void writeEqualizationFilter(const EqualizationFilterPrimitive::Coefficients& words,
                                 uint8_t channelMask) {
        equalizationFilter_.loadCoefficients(words, channelMask);
    }
    // Needed as a separate step because a completed load leaves both channels selected in the
    // mask.
    void clearEqualizationFilterMask() { equalizationFilter_.clearChannelMask(); }
    // Only loads values: the on/off state that readIocState reports is not touched. It also sets a
    // bit in the settling block, so the call has an effect outside the correction block.
    void setInterleavingOffsetCorrection(uint8_t channel, uint32_t coefficient0,
                                         uint32_t coefficient1, uint32_t coefficient2,
                                         uint32_t fineCoefficient0, uint32_t fineCoefficient1,
                                         uint32_t controlWord) {
        interleavingOffsetCorrection_.setCorrection(channel, coefficient0, coefficient1,
                                                    coefficient2, fineCoefficient0,
                                                    fineCoefficient1, controlWord);
    }
    // The two bytes are reduced to flags, so any non-zero value counts as 1: enable = 2 writes a
    // 1, not a 2. With remember set, only channels 0 and 1 are accepted.
    void writeInterleavingOffsetCorrection(uint8_t channel, uint8_t enable, uint8_t bit1,
                                           bool remember) {
        interleavingOffsetCorrection_.writeControl(channel, enable != 0, bit1 != 0, remember);
    }
    // Answers from software memory without touching the bus. valid stays 0 until a write for that
    // channel was made with remember set, so enable = 0 alone does not prove that the correction
    // was switched off.
    void readIocState(uint8_t channel, uint8_t& enable, uint8_t& valid) {
        interleavingOffsetCorrection_.readControlState(channel, enable, valid);
    }
    void writeAdcCoreOffsets(const hsaiKestrel::AdcCoreOffsets& offsets, uint8_t channel) {
        adc_.writeCoreOffsets(offsets, channel);
    }
    void strobeAdcRegister68() { adc_.strobeRegister68(true); }
    void setAdcRegister68Bit2() { adc_.setDigitalRegister68Bit2(); }
    void clearAdcRegister68Bit2() { adc_.clearDigitalRegister68Bit2(); }
    void prepareClockSync() { clocking_.prepareSync(); }
    // Can block for long: it repeats the whole synchronization sequence up to 20 times before it
    // throws.
    void waitForJesdSync() { clocking_.waitForJesdSync(); }
    // A normal return means the link passed. A bad link arrives as an exception, so callers must
    // not rely on the returned value to detect it.
    bool checkJesdSync() { return clocking_.checkJesdSync(); }
    void issueClockPulses(uint16_t count) { clocking_.issueLmkPulses(count); }
    void configureClockOutput(bool exportClock) { cpld_.configureClockOutput(exportClock); }
    void readCpldRevisionDate(uint8_t& year, uint8_t& month, uint8_t& day, uint8_t& hour) {
        cpld_.readRevisionDate(year, month, day, hour);
    }
    void startSettlingTimer(int32_t ticks);
    void waitForSettling(int32_t limitMs) { settlingTimers_.waitForSettling(limitMs); }
    void configureSettling(const vuUmbraHLConfig::SettlingDefaults& defaults) {
        settlingTimers_.writeSettlingDefaults(defaults);
    }
    std::vector<int32_t> readCommittedImpedances() { return settlingTimers_.readChannelImpedances(); }
    std::vector<int32_t> readCommittedVerticalRanges() {
        return settlingTimers_.readChannelVerticalRanges();
    }
    std::vector<int32_t> readCommittedCouplings() { return settlingTimers_.readChannelCouplings(); }
    bool isDramReady() { return status_.isDramReady(); }
    uint32_t readFpgaStatus() { return status_.readFpgaStatus(); }

    // Chains, channel selection and waits.
    void synchronizeAdcAndClock();
    void writeDefaultAnalogState();
    void startPowerOnSettling();
    void applyCpldChannelSettings(const hsaiKestrel::ChannelSettings& settings,
                                  bool alternatePath);
    void writeOffsetDacCode(uint8_t channel, uint16_t code);
    void writeVarnAcDacCode(uint8_t channel, uint16_t code);
    void applyVarnChannelSettings(const hsaiKestrel::ChannelSettings& settings, uint8_t forced);
    void applyLevelTranslatorSettings(const hsaiKestrel::ChannelSettings& settings);
    void applyChannelSettings(bool useGivenSettings, const hsaiKestrel::ChannelSettings& settings,
                              uint8_t forced);
    // Bit 0 channel 0, bit 1 channel 1.
    uint8_t readChannelOverload();
    // The nine-bit device status word.
    uint16_t readDeviceStatus();
    void resetOverload();
    void powerUpFrontEnd(int32_t limitMs);
    void applyClockSettings(const hsaiKestrel::ClockSettings& settings);

    // State flags kept in the FPGA, read from the hardware.
    bool isPowerEnabled();
    void setPowerEnabled(bool on);
    bool isClockCommitted();
    void setClockCommitted(bool on);
    void readClockConfigurationMirror(int32_t& referenceClockSource, int32_t& clockType);
    void writeClockConfigurationMirror(int32_t referenceClockSource, int32_t clockType);

  private:
    // The channel's member of a pair; another channel throws 0xBFFA8322
    // raised from line.
    template <typename Member>
    Member& ofChannel(Member& channel0, Member& channel1, uint32_t channel, uint32_t line);
    // The bit of a state flag in the board map and in 0xA004, both read back.
    bool readFlag(const arm::FieldRef& boardBit, const arm::FieldRef& publicBit);
    // Takes the same pair of fields as readFlag, because each flag is kept in two places that have
    // to agree.
    void writeFlag(const arm::FieldRef& boardBit, const arm::FieldRef& publicBit, bool on);

    // The context pointers in this class are not owned: the defaulted destructor releases none of
    // them, so the contexts must outlive this object.
    vuifw::Context* context_;
    // Members are constructed in the order declared here, whatever order an initializer list uses,
    // and destroyed in reverse. Moving a line can therefore hand a primitive a map or context that
    // does not exist yet.
    CPLDPrimitive cpld_;
    ADCPrimitive adc_;
    // Front ends, offset DACs and level translators exist once per channel; ofChannel picks one of
    // the pair, so a channel number other than 0 or 1 has no object to go to.
    VarnPrimitive frontEnd0_;
    VarnPrimitive frontEnd1_;
    OffsetDACPrimitive offsetDac0_;
    OffsetDACPrimitive offsetDac1_;
    CalDACPrimitive calDac_;
    // The public context, its access object and the register map come before clocking_, which
    // polls and writes the public registers through a borrowed pointer.
    vuifw::Context* publicContext_;
    vuifw::RegisterAccess publicAccess_;
    umbraRegMaps::tRsPublicRegs publicRegs_;
    ClockingPrimitive clocking_;
    LevelTranslatorPrimitive levelTranslator0_;
    LevelTranslatorPrimitive levelTranslator1_;
    // Must be set before the FPGA block primitives below, whose constructors look for their own
    // spaces inside the board FPGA context.
    vuifw::Context* boardContext_;
    vuifw::RegisterAccess boardAccess_;
    umbraRegMaps::tKestrelWSFpgaRegMap boardMap_;
    // Has to stay above interleavingOffsetCorrection_, which keeps a non-owning pointer to a
    // settling block and calls it at the end of every coefficient load.
    SettlingTimersPrimitive settlingTimers_;
    PhaseDACPrimitive phaseDac_;
    EqualizationFilterPrimitive equalizationFilter_;
    // One object serves both channels, unlike the pairs above, because the hardware block has a
    // channel select register. Calls for different channels must not interleave between the select
    // and the data writes.
    DigitalCorrectionPrimitive digitalCorrection_;
    // Holds the remembered on/off states in plain members, so they start as not valid whenever
    // this aggregate is built anew.
    InterleavingOffsetCorrectionPrimitive interleavingOffsetCorrection_;
    StatusPrimitive status_;
};

}  // namespace vuumbraconfig
