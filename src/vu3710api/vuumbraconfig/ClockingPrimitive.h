// The board's clock tree as the configuration code drives it: the LMK04828
// clock synthesizer behind the CPLD's serial link, the CPLD's clock source and
// clock output, and the clock and JESD synchronisation bits of the FPGA's
// public registers. Every operation throws vuerr::Exception on failure.
#pragma once

#include <cstdint>
#include <utility>

#include "codegen/armgen/umbraRegMaps/Lmk04828RegMap.h"
#include "codegen/armgen/umbraRegMaps/RsPublicRegs.h"
#include "vuumbraconfig/ByteOffsetRegisterAccessor.h"

namespace hsaiKestrel {
class ClockSettings;
}

namespace vuifw {
class Context;
class FIFORegBus;
}  // namespace vuifw

namespace vuumbraconfig {

class CPLDPrimitive;

class ClockingPrimitive {
  public:
    static constexpr uint16_t kClockChipSpace = 503;

    // context: the configuration address space (500) holding the clock
    // chip's space (503). Nothing is written to the hardware. cpld and
    // publicRegisters are not owned.
    ClockingPrimitive(vuifw::FIFORegBus& bus, vuifw::Context& context, CPLDPrimitive* cpld,
                      umbraRegMaps::tRsPublicRegs* publicRegisters);
    virtual ~ClockingPrimitive();
    ClockingPrimitive(const ClockingPrimitive&) = delete;
    ClockingPrimitive& operator=(const ClockingPrimitive&) = delete;

    // The clock commit: sync hold, routing, clock-tree program, initial sync
    // and the CPLD clock output. Returns the CPLD clock selection the output
    // step read back, 0 when the step is skipped (PXI Clock reference).
    uint8_t applyClockSettings(const hsaiKestrel::ClockSettings& settings);
    // Releases the sync hold: the last step of the clock commit.
    void finishClockSettings() { applySyncControl(true); }
    void applySyncControl(bool release);
    void setOutputPairPowerDown(bool pair2_3, bool pair4_5, bool powerDown);
    void routeClockSource(uint32_t clockType, uint32_t referenceClockSource,
                          uint32_t externalClockSource);
    // CPLD clock-select code of a source; invalid sources throw.
    static int32_t clockSelectCode(uint32_t clockType, uint32_t referenceClockSource,
                                   uint32_t externalClockSource);
    // First and second half of a later output synchronisation.
    void prepareSync();
    void synchronizeOutputs();
    // count dynamic-delay steps of the outputs with dynamic delay enabled.
    void issueLmkPulses(uint16_t count);

    // The clock-tree program (ClockTreeProgram.cpp).
    void programClockTree(const hsaiKestrel::ClockSettings& settings);
    void resetClockChip();
    void programClockOutputs(uint32_t div0, uint32_t div4, uint32_t outputMux,
                             uint32_t dclkout6Format);
    void programVcoSelection(uint32_t oscoutFormat, bool oscoutMux, uint32_t vcoMux);
    void programSysref(uint16_t sysrefDivider, uint16_t sysrefDelay, bool pll1NClockMux,
                       bool oscinPowerDown, bool vcoPowerDown, bool pll1PowerDown);
    void programSyncAndDynamicDelay();
    void programClockInputs(bool clkin0Enable, bool clkin1Enable, uint32_t clkin1OutputMux,
                            uint32_t clkinSelectMode);
    void programPll1(uint16_t pll1N, bool chargePumpTriState, uint32_t lockDetectType,
                     uint32_t lockDetectMux);
    static uint32_t vco1DividerForSelection(uint32_t selection);
    void programPll2(uint32_t vco1Divider, bool chargePumpTriState, uint32_t lockDetectType,
                     uint32_t lockDetectMux, bool pll2PowerDown, bool prescalerPowerDown);
    void runInitialSync();
    // (high byte, low byte) of a two-register counter.
    static std::pair<uint8_t, uint8_t> splitHighLow(uint16_t value) {
        return {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF)};
    }

    // The lock and JESD link checks (JesdSyncChecks.cpp).
    void waitForJesdSync();
    bool checkJesdSync();
    void resetDataClockPll();
    bool requestJesdSync();
    bool resetLinkAndLockQpll(bool controlBit0);
    bool lockQpllAndResetTransceivers(bool controlBit0);
    bool checkJesdLink(bool skipTransceiverReset);

    umbraRegMaps::tLmk04828RegMap& clockChipMap() noexcept { return *clockChipMap_; }

  private:
    using ChipMap = umbraRegMaps::tLmk04828RegMap;
    using PublicMap = umbraRegMaps::tRsPublicRegs;

    ChipMap* freshChipMap();
    // Register 0x8200 bits 0-3 all set to on; written when changed or dirty.
    void setSyncFlags(bool on, nVUAPALS100::tStatus& status);
    // Register 0x10E (pair 2/3) or 0x116 (pair 4/5) of the sync-control steps.
    void setPairPowerDown(bool pair4_5, bool powerDown, nVUAPALS100::tStatus& status);
    // Polls reg until (value & mask) == expected, at most limitMs (one read
    // after the limit); a failed read is thrown.
    bool waitForBits(const arm::FieldRef& reg, uint32_t mask, uint32_t expected,
                     int32_t limitMs);
    // Register 0x8000's shadow with bits cleared, then set, then written.
    void writeControl(uint32_t clear, uint32_t set);
    void pulse(unsigned bit);

    vuifw::Context* addressSpace_;
    ByteOffsetRegisterAccessor accessor_;
    ChipMap* clockChipMap_ = nullptr;
    CPLDPrimitive* cpld_;
    PublicMap* publicRegisters_;
};

}  // namespace vuumbraconfig
