// The 74HC595 level translator of one channel (device 3 or 4 of the CPLD's
// serial link): one byte per input impedance and gain stage sets the
// channel's gain path. Failures are thrown.
#pragma once

#include <cstdint>

#include "codegen/armgen/umbraRegMaps/LevelTranslator74HC595RegMap.h"
#include "vuifw/RegisterAccess.h"

namespace hsaiKestrel {
class ChannelSettings;
}

namespace vuifw {
class Context;
class FIFORegBus;
}  // namespace vuifw

namespace vuumbraconfig {

class CPLDPrimitive;

class LevelTranslatorPrimitive {
  public:
    // The 50 ohm stage-0 byte, the channel's default state.
    static constexpr uint8_t kDefaultByte = 62;

    // context: the configuration address space (500) holding the
    // translators' space (509, instance 0 for both channels). Nothing is
    // written.
    LevelTranslatorPrimitive(vuifw::FIFORegBus& bus, vuifw::Context& context, uint8_t channel,
                             CPLDPrimitive& cpld);
    virtual ~LevelTranslatorPrimitive() = default;
    LevelTranslatorPrimitive(const LevelTranslatorPrimitive&) = delete;
    LevelTranslatorPrimitive& operator=(const LevelTranslatorPrimitive&) = delete;

    // Written when changed or dirty; no device is selected.
    void writeByte(int32_t value);
    // The byte of the settings' impedance and range between the select of
    // this channel's translator and the deselect; value errors are thrown
    // before any select.
    void applyChannelSettings(const hsaiKestrel::ChannelSettings& settings);
    void writeDefaultState();

    // Gain stage 0-4 of impedance 1 (50 ohm, ranges 1-5) or 2 (1 Mohm,
    // ranges 1-9); another range throws 0xBFFA8320, another impedance
    // 0xBFFA8321.
    static int32_t gainStage(uint32_t impedance, int32_t rangeSetting);
    // The byte of (impedance, stage), with the same errors.
    static uint8_t stageByte(uint32_t impedance, int32_t stage);

    umbraRegMaps::tLevelTranslator74HC595RegMap& map() noexcept { return map_; }

  private:
    void writeSelected(uint8_t byte);

    uint8_t channel_;
    vuifw::Context& space_;
    CPLDPrimitive& cpld_;
    vuifw::RegisterAccess access_;
    umbraRegMaps::tLevelTranslator74HC595RegMap map_;
};

}  // namespace vuumbraconfig
