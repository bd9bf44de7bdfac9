/*
 * Turns channel settings and calibration coefficients into register words and hands them to the
 * configuration primitives, which do the bus access. Construction brings the power up first, so
 * the other methods can count on a powered front end. A full channel commit converts real-valued
 * coefficients to fixed point and then writes the channel path, core offsets, equalization and
 * interleaving correction in turn. The single-step methods reach the same primitives for one value
 * at a time and keep no copy of what they wrote.
 */
#include "vuUmbraHLConfig/UmbraHLCommitHardware.h"

#include <algorithm>
#include <utility>

#include "fixedPoint/Quantize.h"
#include "fixedPoint/Value.h"

namespace vuUmbraHLConfig {

namespace {

// The parked state replaces only the path settings of a channel; its number and its correction
// values still come from the caller.
constexpr int32_t kParkedCoupling = 1;      // DC
constexpr int32_t kParkedImpedance = 2;     // 1 Mohm
constexpr uint32_t kParkedBandwidth = 1;
constexpr int32_t kParkedRange = 3;
// Midpoint of the 16-bit code range, 32768 of 65536.
constexpr uint16_t kParkedOffsetCode = 0x8000;
constexpr int32_t kLastMaskedChannel = 7;

}  // namespace

uint32_t toFixedPoint(const FixedPoint::Format& format, double value) noexcept {
    FixedPoint::Value word;
    FixedPoint::quantizeDefault(format, word, value);
    // Clears the sign extension above the word length: with 18 bits the mask is 0x3FFFF, so a word
    // of -1 becomes 0x3FFFF. Shifting a 64-bit value by 64 is undefined, hence the separate case.
    // The cast then keeps the low 32 bits, so formats used here must not be wider.
    const uint64_t mask =
        format.wordLength >= 64 ? ~uint64_t{0} : (uint64_t{1} << format.wordLength) - 1;
    return static_cast<uint32_t>(word.bits & mask);
}

UmbraHLCommitHardware::UmbraHLCommitHardware(vuifw::FIFORegBus& bus, vuifw::Context& parent,
                                             std::string devicePath, int32_t powerUpLimitMs)
    : configPrimitives_(bus, parent), resourceName_(std::move(devicePath)) {
    // Read once before anything is switched, because setPowerEnabled changes the state that the
    // later settling decision depends on.
    const bool powered = configPrimitives_.isPowerEnabled();
    if (!powered) {
        // The phase DAC is set up before power is enabled, and left alone when the board is
        // already powered.
        configPrimitives_.initializePhaseDac();
        configPrimitives_.setPowerEnabled(true);
    }
    // Runs in both cases; only the settling after it is reserved for a board that was off at
    // entry.
    configPrimitives_.powerUpFrontEnd(powerUpLimitMs);
    if (!powered) configPrimitives_.startPowerOnSettling();
}

vuumbraconfig::EqualizationFilterPrimitive::Coefficients UmbraHLCommitHardware::equalizationWords(
    const std::vector<double>& coefficients) {
    // Value initialisation zeroes every word, so a short or empty list leaves no stale taps
    // behind: 3 coefficients give 3 converted words and zeros after them. Coefficients beyond the
    // array are ignored.
    vuumbraconfig::EqualizationFilterPrimitive::Coefficients words{};
    const size_t count = std::min(coefficients.size(), words.size());
    for (size_t i = 0; i < count; ++i) words[i] = toFixedPoint(kEqualizationFormat, coefficients[i]);
    return words;
}

void UmbraHLCommitHardware::applyChannelSettings(bool useGivenSettings,
                                                 const hsaiKestrel::ChannelSettings& given) {
    // Works on a copy, since parking overwrites fields and the caller's settings are const.
    hsaiKestrel::ChannelSettings settings = given;
    if (!useGivenSettings) {
        settings.coupling = kParkedCoupling;
        settings.impedance = kParkedImpedance;
        settings.bandwidthSetting = kParkedBandwidth;
        settings.verticalRangeSetting = kParkedRange;
        settings.offsetBeyondRange = 0;
        settings.offsetDacCode = kParkedOffsetCode;
    }
    const auto words = equalizationWords(settings.equalizationFilter.coefficients);
    configPrimitives_.applyCpldChannelSettings(settings, false);
    // The flag is passed on as well, so the primitives can tell a parked channel from one that was
    // given the same values.
    configPrimitives_.applyChannelSettings(useGivenSettings, settings, 0);
    const auto channel = static_cast<uint8_t>(settings.channel);
    configPrimitives_.writeAdcCoreOffsets(settings.adcCoreOffsets, channel);
    // The filter is addressed by a channel mask, not by number: channel 3 gives 0x08. The core
    // offsets just above take the number itself.
    configPrimitives_.writeEqualizationFilter(words, static_cast<uint8_t>(1u << channel));
    setInterleavingOffsetCorrection(channel, settings.interleavingOffsetCorrection);
}

void UmbraHLCommitHardware::setDigitalCorrectionCoefficients(uint8_t channel, double gain,
                                                             double offset) {
    // The gain format has 16 bits and toFixedPoint clears everything above them, so the narrowing
    // loses nothing. The offset has 18 bits and must stay in 32.
    configPrimitives_.setDigitalCorrectionCoefficients(
        channel, static_cast<uint16_t>(toFixedPoint(kCorrectionGainFormat, gain)),
        toFixedPoint(kCorrectionOffsetFormat, offset));
}

void UmbraHLCommitHardware::setInterleavingOffsetCorrection(
    uint8_t channel, const hsaiKestrel::InterleavingOffsetCorrectionConfiguration& config) {
    // The fine coefficients have a format of their own; converting them with the other one would
    // scale them wrongly. All five results are uint32_t, so the compiler would not notice an
    // exchanged argument in the call below.
    const uint32_t fine0 = toFixedPoint(kIocFineFormat, config.fineCoefficient0);
    const uint32_t fine1 = toFixedPoint(kIocFineFormat, config.fineCoefficient1);
    const uint32_t c0 = toFixedPoint(kIocCoefficientFormat, config.coefficient0);
    const uint32_t c1 = toFixedPoint(kIocCoefficientFormat, config.coefficient1);
    const uint32_t c2 = toFixedPoint(kIocCoefficientFormat, config.coefficient2);
    configPrimitives_.setInterleavingOffsetCorrection(channel, c0, c1, c2, fine0, fine1,
                                                      config.controlWord);
}

void UmbraHLCommitHardware::writeEqualizationFilter(int32_t channel,
                                                    const std::vector<double>& coefficients) {
    // A channel outside the filter's eight channels only clears the mask.
    const uint8_t mask = channel >= 0 && channel <= kLastMaskedChannel
                             ? static_cast<uint8_t>(1u << static_cast<unsigned>(channel))
                             : 0;
    // Channel 5 gives mask 0x20, while -1 or 8 gives 0. Even with mask 0 the coefficients are
    // converted and passed along.
    configPrimitives_.writeEqualizationFilter(equalizationWords(coefficients), mask);
}

void UmbraHLCommitHardware::writeVarnAcDacCode(uint8_t channel, uint16_t code) {
    configPrimitives_.writeVarnAcDacCode(channel, code);
}

void UmbraHLCommitHardware::writeOffsetDacCode(uint8_t channel, uint16_t code) {
    configPrimitives_.writeOffsetDacCode(channel, code);
}

void UmbraHLCommitHardware::writeCalDacCode(uint16_t code) {
    configPrimitives_.writeCalDacCode(code);
}

// The same step that applyChannelSettings performs, for changing the core offsets without
// committing the rest of the channel.
void UmbraHLCommitHardware::writeAdcCoreOffsets(const hsaiKestrel::AdcCoreOffsets& offsets,
                                                uint8_t channel) {
    configPrimitives_.writeAdcCoreOffsets(offsets, channel);
}

void UmbraHLCommitHardware::writeDigitalCorrection(int32_t channel, uint8_t value) {
    configPrimitives_.writeDigitalCorrectionControl(channel, value);
}

uint8_t UmbraHLCommitHardware::readChannelOverload() {
    return configPrimitives_.readChannelOverload();
}

void UmbraHLCommitHardware::resetOverload() {
    configPrimitives_.resetOverload();
}

void UmbraHLCommitHardware::applyVarnChannelSettings(const hsaiKestrel::ChannelSettings& settings,
                                                     uint8_t forced) {
    configPrimitives_.applyVarnChannelSettings(settings, forced);
}

void UmbraHLCommitHardware::applyLevelTranslatorSettings(
    const hsaiKestrel::ChannelSettings& settings) {
    configPrimitives_.applyLevelTranslatorSettings(settings);
}

// Unlike applyChannelSettings, which fixes alternatePath to false, this leaves the path to the
// caller and passes the settings on without parking them.
void UmbraHLCommitHardware::applyCpldChannelSettings(const hsaiKestrel::ChannelSettings& settings,
                                                     bool alternatePath) {
    configPrimitives_.applyCpldChannelSettings(settings, alternatePath);
}

void UmbraHLCommitHardware::writeDefaultAnalogState() {
    configPrimitives_.writeDefaultAnalogState();
}

// The front end is powered up inside this call, so it can take as long as that wait, and bus and
// parent must already be usable. The limit becomes signed on the way: keep it at or below
// 2147483647, or it turns negative.
std::unique_ptr<vu3710API::HighLevelCommit> makeUmbraHLCommit(vuifw::FIFORegBus& bus,
                                                              vuifw::Context& parent,
                                                              const std::string& devicePath,
                                                              uint32_t powerUpLimitMs) {
    return std::make_unique<UmbraHLCommitHardware>(bus, parent, devicePath,
                                                   static_cast<int32_t>(powerUpLimitMs));
}

}  // namespace vuUmbraHLConfig
