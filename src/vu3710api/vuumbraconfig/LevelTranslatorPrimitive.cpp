/*
 * Turns a channel's input impedance and vertical range into the one byte its level translator
 * needs. gainStage reduces the range to a stage from 0 to 4, stageByte looks up the byte for that
 * stage, and writeSelected sends it while the CPLD routes the serial link to this channel's chip.
 * Both lookups finish before the select, so a rejected setting never reaches the bus.
 */
#include "vuumbraconfig/LevelTranslatorPrimitive.h"

#include <array>

#include "codes/DeviceStatusCodes.h"
#include "hsaiKestrel/ChannelSettings.h"
#include "vuifw/Context.h"
#include "vuifw/MapBinding.h"
#include "vuifw/fifoRegBus/FIFORegBus.h"
#include "vuumbraconfig/CPLDPrimitive.h"
#include "vuumbraconfig/SelectedChipWrite.h"

namespace vuumbraconfig {

namespace {

using Map = umbraRegMaps::tLevelTranslator74HC595RegMap;

constexpr const char* kSource = "vuumbraconfig/LevelTranslatorPrimitive";
constexpr uint16_t kTranslatorSpace = 509;
constexpr uint32_t kImpedance50Ohm = 1;
constexpr uint32_t kImpedance1MOhm = 2;

// Stage of 50 ohm range settings 1 to 5.
constexpr std::array<int32_t, 5> k50OhmStages{4, 3, 2, 1, 0};
// Byte of stages 0 to 4; 0 where the impedance has no such stage.
constexpr std::array<uint8_t, 5> k50OhmBytes{62, 58, 50, 34, 2};
// The 0 at stages 0 and 1 is a marker that makes stageByte throw, not a byte to send.
constexpr std::array<uint8_t, 5> k1MOhmBytes{0, 0, 49, 33, 1};

[[noreturn]] void invalidRange() {
    vucodes::raise(vucodes::kInvalidVerticalRange, kSource, __LINE__,
                   [](vuxlator::json1::OrderedDataWriter&) {});
}

[[noreturn]] void invalidImpedance() {
    vucodes::raise(vucodes::kInvalidImpedance, kSource, __LINE__,
                   [](vuxlator::json1::OrderedDataWriter&) {});
}

}  // namespace

// The map keeps a pointer to access_, which keeps one to space_, so the header must go on
// declaring space_, access_ and map_ in that order.
LevelTranslatorPrimitive::LevelTranslatorPrimitive(vuifw::FIFORegBus& bus,
                                                   vuifw::Context& context, uint8_t channel,
                                                   CPLDPrimitive& cpld)
    : channel_(channel),
      space_(vuifw::bindMapAddressSpace(context, kTranslatorSpace, 0, Map::getVersionNumber(),
                                        Map::getOldestCompatibleVersionNumber(), kSource,
                                        __LINE__)),
      cpld_(cpld),
      access_(&bus, &space_, true),
      map_(&access_, 0, 0, 0xFFFFFFFFu) {}

int32_t LevelTranslatorPrimitive::gainStage(uint32_t impedance, int32_t rangeSetting) {
    if (impedance == kImpedance50Ohm) {
        if (rangeSetting < 1 || rangeSetting > 5) invalidRange();
        return k50OhmStages[static_cast<size_t>(rangeSetting - 1)];
    }
    if (impedance == kImpedance1MOhm) {
        if (rangeSetting < 1 || rangeSetting > 9) invalidRange();
        // The nine ranges run through stages 4, 3 and 2 three times: range 1 gives 4, range 5
        // gives 4 - 4 % 3 = 3, and range 9 gives 2.
        return 4 - (rangeSetting - 1) % 3;
    }
    invalidImpedance();
}

uint8_t LevelTranslatorPrimitive::stageByte(uint32_t impedance, int32_t stage) {
    if (impedance != kImpedance50Ohm && impedance != kImpedance1MOhm) invalidImpedance();
    const auto& bytes = impedance == kImpedance50Ohm ? k50OhmBytes : k1MOhmBytes;
    // The bounds are tested first because stage is the index of the lookup after them. For 1 Mohm,
    // stage 3 returns 33 while stage 1 throws.
    if (stage < 0 || stage > 4 || bytes[static_cast<size_t>(stage)] == 0) invalidRange();
    return bytes[static_cast<size_t>(stage)];
}

void LevelTranslatorPrimitive::writeByte(int32_t value) {
    nVUAPALS100::tStatus status;
    map_.setAndWrite(Map::kWord, static_cast<uint32_t>(value), false, status);
    nVUAPALS100::tStatus::throwOnError(status);
}

void LevelTranslatorPrimitive::writeSelected(uint8_t byte) {
    // Any channel other than 0 takes the second translator.
    const uint8_t device = channel_ == 0 ? kSpiLevelTranslator0 : kSpiLevelTranslator1;
    writeSelectedChip(cpld_, device, map_, Map::kWord, byte);
}

void LevelTranslatorPrimitive::applyChannelSettings(const hsaiKestrel::ChannelSettings& settings) {
    const int32_t stage = gainStage(settings.impedance, settings.verticalRangeSetting);
    writeSelected(stageByte(settings.impedance, stage));
}

void LevelTranslatorPrimitive::writeDefaultState() {
    writeSelected(kDefaultByte);
}

}  // namespace vuumbraconfig
