/*
 * Owns the board's configuration primitives and turns each request into an ordered series of calls
 * on them. They share one bus, one CPLD object, one set of settling timers and one public-register
 * map. Channel settings go to the parts of the selected channel and finally to the settling
 * timers, the same object that the overload methods ask for channel impedances. Clock settings
 * pass through the clocking primitive, with the PLL check placed between its commit and the
 * release of its sync hold. The power and clock-commit flags are kept twice, in the board map and
 * in the public registers.
 */
#include "vuumbraconfig/ConfigPrimitives.h"

#include "codes/DeviceStatusCodes.h"
#include "support/vuapal/ApalStatus.h"
#include "vuHsaiUtilities/BasicType2EnumConversion.h"
#include "vuHsaiUtilities/Enum2BasicTypeConversion.h"
#include "vuifw/Context.h"

namespace vuumbraconfig {

namespace {

using nVUAPALS100::tStatus;
using Public = umbraRegMaps::tRsPublicRegs;
using BoardMap = umbraRegMaps::tKestrelWSFpgaRegMap;

constexpr const char* kSource = "ConfigPrimitives";
constexpr uint32_t kOffsetDacChannelLine = 152;
constexpr uint32_t kAcDacChannelLine = 168;
constexpr uint32_t kVarnChannelLine = 189;
constexpr uint32_t kTranslatorChannelLine = 206;
constexpr uint32_t kChannelLine = 227;
constexpr uint32_t kPllUnlockedLine = 244;
constexpr uint32_t kDcPowerLine = 414;
constexpr uint32_t kFpgaPllLimitMs = 3000;
constexpr uint32_t kPowerOnSettlingTicks = 1250000;
constexpr uint16_t kConfigurationGroup = 500;
constexpr uint16_t kPublicSpace = 502;
constexpr uint16_t kBoardFpgaGroup = 511;
constexpr uint32_t kWholeWindow = 0xFFFFFFFFu;

// The address space (id, instance 0) of parent; a failed lookup is thrown.
vuifw::Context* findSpace(vuifw::Context& parent, uint16_t id) {
    tStatus status;
    vuifw::Context* space = parent.findSubsystem(id, 0, status);
    tStatus::throwOnError(status);
    return space;
}

}  // namespace

// Groups 500 and 511 are looked up in parent, while space 502 is looked up inside group 500.
// Members are built in the order the class declares them, whatever the order here, so the
// contexts, accessors and cpld_ must be declared before the members that use them. A primitive
// that is handed settlingTimers_ before it is built may keep the address but must not call it from
// its constructor.
ConfigPrimitives::ConfigPrimitives(vuifw::FIFORegBus& bus, vuifw::Context& parent)
    : context_(findSpace(parent, kConfigurationGroup)),
      cpld_(bus, *context_),
      adc_(&bus, context_, &cpld_),
      frontEnd0_(bus, *context_, 0, &cpld_, &settlingTimers_),
      frontEnd1_(bus, *context_, 1, &cpld_, &settlingTimers_),
      offsetDac0_(bus, *context_, 0, cpld_, settlingTimers_),
      offsetDac1_(bus, *context_, 1, cpld_, settlingTimers_),
      calDac_(bus, *context_, cpld_, settlingTimers_),
      publicContext_(findSpace(*context_, kPublicSpace)),
      publicAccess_(&bus, publicContext_, true),
      publicRegs_(&publicAccess_, 0, 0, kWholeWindow),
      clocking_(bus, *context_, &cpld_, &publicRegs_),
      levelTranslator0_(bus, *context_, 0, cpld_),
      levelTranslator1_(bus, *context_, 1, cpld_),
      boardContext_(findSpace(parent, kBoardFpgaGroup)),
      boardAccess_(&bus, boardContext_, true),
      boardMap_(&boardAccess_, 0, 0, kWholeWindow),
      settlingTimers_(bus, *boardContext_),
      phaseDac_(bus, *context_, cpld_, settlingTimers_, boardMap_),
      equalizationFilter_(bus, *boardContext_),
      digitalCorrection_(bus, *boardContext_),
      interleavingOffsetCorrection_(bus, *boardContext_, &settlingTimers_),
      status_(&cpld_, &publicRegs_) {}

// Picks the member that belongs to channel. Values other than 0 and 1 raise kInvalidChannel with
// the caller's location value, so the error tells which operation was refused. There is no return
// after raise, so it must not come back.
template <typename Member>
Member& ConfigPrimitives::ofChannel(Member& channel0, Member& channel1, uint32_t channel,
                                   uint32_t line) {
    if (channel == 0) return channel0;
    if (channel == 1) return channel1;
    vucodes::raise(vucodes::kInvalidChannel, kSource, line);
}

// settlingTicks must not be negative: the cast to unsigned would turn -1 into 4294967295 ticks.
// The same holds for writePhaseDacB and startSettlingTimer.
void ConfigPrimitives::writePhaseDacA(uint16_t code, int32_t settlingTicks, bool mirror) {
    phaseDac_.writeDacACode(code, static_cast<uint32_t>(settlingTicks), mirror);
}

void ConfigPrimitives::writePhaseDacB(uint16_t code, int32_t settlingTicks) {
    phaseDac_.writeDacBCode(code, static_cast<uint32_t>(settlingTicks));
}

void ConfigPrimitives::writeDigitalCorrectionControl(int32_t channel, uint8_t value) {
    digitalCorrection_.writeControl(static_cast<uint8_t>(channel), value);
}

void ConfigPrimitives::startSettlingTimer(int32_t ticks) {
    settlingTimers_.startSettlingTimer(static_cast<uint32_t>(ticks));
}

// The ADC register bit is set before the clock outputs are powered up again. If the ADC access
// throws, the clock chip is not touched.
void ConfigPrimitives::synchronizeAdcAndClock() {
    adc_.setRegister1054Bit7();
    clocking_.synchronizeOutputs();
}

void ConfigPrimitives::writeDefaultAnalogState() {
    frontEnd0_.writeDefaultState();
    frontEnd1_.writeDefaultState();
    levelTranslator0_.writeDefaultState();
    levelTranslator1_.writeDefaultState();
    cpld_.writeDefaultAnalogPaths();
}

void ConfigPrimitives::startPowerOnSettling() {
    settlingTimers_.startSettlingTimer(kPowerOnSettlingTicks);
}

// The timers are updated after the hardware call, as in the other methods that apply channel
// settings, so an exception from the CPLD leaves them with their earlier settings.
void ConfigPrimitives::applyCpldChannelSettings(const hsaiKestrel::ChannelSettings& settings,
                                                bool alternatePath) {
    cpld_.applyChannelSettings(settings, alternatePath);
    settlingTimers_.applyChannelSettings(settings);
}

void ConfigPrimitives::writeOffsetDacCode(uint8_t channel, uint16_t code) {
    ofChannel(offsetDac0_, offsetDac1_, channel, kOffsetDacChannelLine).writeCode(code);
}

void ConfigPrimitives::writeVarnAcDacCode(uint8_t channel, uint16_t code) {
    ofChannel(frontEnd0_, frontEnd1_, channel, kAcDacChannelLine).writeAcDacCode(code);
}

void ConfigPrimitives::applyVarnChannelSettings(const hsaiKestrel::ChannelSettings& settings,
                                                uint8_t forced) {
    ofChannel(frontEnd0_, frontEnd1_, settings.channel, kVarnChannelLine)
        .applyChannelSettings(settings, forced);
    settlingTimers_.applyChannelSettings(settings);
}

void ConfigPrimitives::applyLevelTranslatorSettings(const hsaiKestrel::ChannelSettings& settings) {
    ofChannel(levelTranslator0_, levelTranslator1_, settings.channel, kTranslatorChannelLine)
        .applyChannelSettings(settings);
    settlingTimers_.applyChannelSettings(settings);
}

void ConfigPrimitives::applyChannelSettings(bool useGivenSettings,
                                            const hsaiKestrel::ChannelSettings& settings,
                                            uint8_t forced) {
    const uint32_t channel = settings.channel;
    // This lookup also validates the channel before anything is written. The two choices below can
    // therefore treat any nonzero channel as channel 1.
    VarnPrimitive& frontEnd = ofChannel(frontEnd0_, frontEnd1_, channel, kChannelLine);
    OffsetDACPrimitive& offsetDac = channel == 0 ? offsetDac0_ : offsetDac1_;
    LevelTranslatorPrimitive& translator = channel == 0 ? levelTranslator0_ : levelTranslator1_;
    frontEnd.applyChannelSettings(settings, forced);
    offsetDac.writeCodeWithSettling(settings.offsetDacCode, settings.shortOffsetDacSettling);
    translator.applyChannelSettings(settings);
    // useGivenSettings affects only this control value; the front end, offset DAC and translator
    // receive the given settings either way.
    writeDigitalCorrectionControl(static_cast<int32_t>(channel), useGivenSettings ? 1 : 0);
    settlingTimers_.applyChannelSettings(settings);
}

// Combines the impedances from the timers with the digital correction status. In the result, bit 0
// stands for channel 0 and bit 1 for channel 1, which is how resetOverload tests it.
uint8_t ConfigPrimitives::readChannelOverload() {
    const std::vector<int32_t> impedances = settlingTimers_.readChannelImpedances();
    const uint8_t mask = digitalCorrection_.readStatus();
    return status_.readChannelOverload(impedances, mask);
}

uint16_t ConfigPrimitives::readDeviceStatus() {
    const std::vector<int32_t> impedances = settlingTimers_.readChannelImpedances();
    const uint8_t mask = digitalCorrection_.readStatus();
    return status_.readDeviceStatus(impedances, mask);
}

// Resets only the channels whose overload bit is set, and the impedance decides where. With
// overload 0x2 and impedances {1, 2}, channel 0 is skipped and channel 1 is reset through
// frontEnd1_. An impedance other than 1 or 2 gets no channel reset.
void ConfigPrimitives::resetOverload() {
    const std::vector<int32_t> impedances = settlingTimers_.readChannelImpedances();
    const uint8_t overload = readChannelOverload();
    // Bounded by the vector's size as well as by 2, so a short or empty impedance list is not read
    // past its end.
    for (size_t channel = 0; channel < impedances.size() && channel < 2; ++channel) {
        if ((overload & (1u << channel)) == 0) continue;
        if (impedances[channel] == 1) {
            cpld_.resetChannelOverload(static_cast<int>(channel));
        } else if (impedances[channel] == 2) {
            (channel == 0 ? frontEnd0_ : frontEnd1_).resetOverload();
        }
    }
    // Strobed on every call that gets this far, even when no channel was overloaded.
    status_.strobeControlBit0();
}

// Both front ends are reset and control bit 0 is strobed before the wait for DC power. Control bit
// 1 is strobed only once power is good; a timeout raises kDcPower and leaves it alone.
void ConfigPrimitives::powerUpFrontEnd(int32_t limitMs) {
    frontEnd0_.resetOverload();
    frontEnd1_.resetOverload();
    status_.strobeControlBit0();
    // A negative limit becomes 0 rather than wrapping to a huge unsigned wait.
    if (!status_.waitForDcPowerGood(static_cast<uint32_t>(limitMs < 0 ? 0 : limitMs))) {
        vucodes::raise(vucodes::kDcPower, kSource, kDcPowerLine);
    }
    status_.strobeControlBit1();
}

// The sync hold set by the clocking primitive lasts until the final call. An unlocked PLL or a
// failed register write throws before that, so the hold remains asserted after such an error.
void ConfigPrimitives::applyClockSettings(const hsaiKestrel::ClockSettings& settings) {
    clocking_.applyClockSettings(settings);
    // Only clock type 0 waits for the FPGA PLL, for up to 3000 ms, and strobes control bit 2 after
    // the lock. Other types go straight to the register write, where type 1 sets the field and any
    // other value clears it.
    if (settings.clockType == 0) {
        if (!status_.waitForFpgaPllLock(kFpgaPllLimitMs)) {
            vucodes::raise(vucodes::kOnboardPllUnlocked, kSource, kPllUnlockedLine);
        }
        status_.strobeControlBit2();
    }
    tStatus status;
    publicRegs_.setAndWrite(Public::kRA004_F8, settings.clockType == 1 ? 1 : 0, false, status);
    tStatus::throwOnError(status);
    clocking_.finishClockSettings();
}

// The flag counts as set only when both copies are: board 1 with public 0 reads as false. Both
// registers are read even if the first is 0, so an error in either one is thrown.
bool ConfigPrimitives::readFlag(const arm::FieldRef& boardBit, const arm::FieldRef& publicBit) {
    tStatus status;
    const bool board = boardMap_.read(boardBit, status) != 0;
    tStatus::throwOnError(status);
    const bool fpga = publicRegs_.read(publicBit, status) != 0;
    tStatus::throwOnError(status);
    return board && fpga;
}

// Writes the board copy first and stops if that fails. Should the second write fail, the copies
// can differ, and readFlag then reports false: turning on leaves 1 and 0, turning off leaves 0 and
// 1.
void ConfigPrimitives::writeFlag(const arm::FieldRef& boardBit, const arm::FieldRef& publicBit,
                                 bool on) {
    tStatus status;
    boardMap_.setAndWrite(boardBit, on ? 1 : 0, false, status);
    tStatus::throwOnError(status);
    publicRegs_.setAndWrite(publicBit, on ? 1 : 0, false, status);
    tStatus::throwOnError(status);
}

bool ConfigPrimitives::isPowerEnabled() {
    return readFlag(BoardMap::kFrontEndPower_Enabled, Public::kRA004_F0);
}

void ConfigPrimitives::setPowerEnabled(bool on) {
    writeFlag(BoardMap::kFrontEndPower_Enabled, Public::kRA004_F0, on);
}

bool ConfigPrimitives::isClockCommitted() {
    return readFlag(BoardMap::kR1_F0, Public::kRA004_F4);
}

void ConfigPrimitives::setClockCommitted(bool on) {
    writeFlag(BoardMap::kR1_F0, Public::kRA004_F4, on);
}

// Both registers are read before either argument is assigned, so a failed read leaves the caller's
// values unchanged.
void ConfigPrimitives::readClockConfigurationMirror(int32_t& referenceClockSource,
                                                    int32_t& clockType) {
    tStatus status;
    const uint64_t source = boardMap_.read(BoardMap::kClockConfiguration_ReferenceSource, status);
    tStatus::throwOnError(status);
    const uint64_t type = boardMap_.read(BoardMap::kClockConfiguration_ClockType, status);
    tStatus::throwOnError(status);
    referenceClockSource = static_cast<int32_t>(
        vuHsaiUtilities::basicTypeToReferenceClockSource(static_cast<uint8_t>(source)));
    clockType =
        static_cast<int32_t>(vuHsaiUtilities::basicTypeToClockType(static_cast<uint8_t>(type)));
}

// Both values are converted to their register form first, then placed in the shadow and sent by a
// single write, so source and type reach the board register together.
void ConfigPrimitives::writeClockConfigurationMirror(int32_t referenceClockSource,
                                                     int32_t clockType) {
    const int source = vuHsaiUtilities::referenceClockSourceToBasicType(
        static_cast<hsaiKestrel::ReferenceClockSource>(referenceClockSource));
    const int type =
        vuHsaiUtilities::clockTypeToBasicType(static_cast<hsaiKestrel::ClockType>(clockType));
    tStatus status;
    boardMap_.set(BoardMap::kClockConfiguration_ReferenceSource, static_cast<uint64_t>(source),
                  status);
    boardMap_.set(BoardMap::kClockConfiguration_ClockType, static_cast<uint64_t>(type), status);
    boardMap_.write(BoardMap::kClockConfiguration, false, status);
    tStatus::throwOnError(status);
}

}  // namespace vuumbraconfig
