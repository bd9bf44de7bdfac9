// The high-level commit on the board: it owns the configuration primitives'
// aggregate, powers the front end up at construction unless a still-loaded
// FPGA says it is done, commits a channel through every chip and correction
// block in a fixed order, commits clock settings with a fallback to the
// onboard timebase, and reads status, overload, DRAM, temperature and power
// (the sensors through the device utility library under the device path).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fixedPoint/Format.h"
#include "vuUmbraHLConfig/UmbraHLCommitInterface.h"
#include "vuumbraconfig/ConfigPrimitives.h"

namespace vuifw {
class Context;
class FIFORegBus;
}  // namespace vuifw

namespace vuUmbraHLConfig {

// The register formats of the commit's coefficients.
inline constexpr FixedPoint::Format kEqualizationFormat{1, 18, 1};
inline constexpr FixedPoint::Format kCorrectionGainFormat{1, 16, 2};
inline constexpr FixedPoint::Format kCorrectionOffsetFormat{1, 18, 1};
inline constexpr FixedPoint::Format kIocCoefficientFormat{1, 18, 1};
inline constexpr FixedPoint::Format kIocFineFormat{1, 18, -10};

// value quantized to the nearest step of format (halves upward, saturated, NaN
// 0), as the word's two's-complement bits (bits from the word length up 0).
uint32_t toFixedPoint(const FixedPoint::Format& format, double value) noexcept;

class UmbraHLCommitHardware : public UmbraHLCommitInterface {
  public:
    // parent: the board context; devicePath: the device the sensors are read
    // from; powerUpLimitMs: the wait for DC power good.
    UmbraHLCommitHardware(vuifw::FIFORegBus& bus, vuifw::Context& parent, std::string devicePath,
                          int32_t powerUpLimitMs);
    UmbraHLCommitHardware(const UmbraHLCommitHardware&) = delete;
    UmbraHLCommitHardware& operator=(const UmbraHLCommitHardware&) = delete;

    // Channel path and corrections.
    void applyChannelSettings(bool useGivenSettings,
                              const hsaiKestrel::ChannelSettings& settings) override;
    void setDigitalCorrectionCoefficients(uint8_t channel, double gain, double offset) override;
    void setInterleavingOffsetCorrection(
        uint8_t channel, const hsaiKestrel::InterleavingOffsetCorrectionConfiguration& config) override;
    void writeEqualizationFilter(int32_t channel, const std::vector<double>& coefficients) override;
    void writeVarnAcDacCode(uint8_t channel, uint16_t code) override;
    void writeOffsetDacCode(uint8_t channel, uint16_t code) override;
    void writeCalDacCode(uint16_t code) override;
    void writeAdcCoreOffsets(const hsaiKestrel::AdcCoreOffsets& offsets, uint8_t channel) override;
    void writeDigitalCorrection(int32_t channel, uint8_t value) override;
    uint8_t readChannelOverload() override;
    void resetOverload() override;
    void applyVarnChannelSettings(const hsaiKestrel::ChannelSettings& settings,
                                  uint8_t forced) override;
    void applyLevelTranslatorSettings(const hsaiKestrel::ChannelSettings& settings) override;
    void applyCpldChannelSettings(const hsaiKestrel::ChannelSettings& settings,
                                  bool alternatePath) override;
    void writeDefaultAnalogState() override;

    // Clock commit, phase and synchronisation.
    void commitClockSettings(const hsaiKestrel::ClockSettings& settings) override;
    bool readClockCommitState(int32_t& referenceClockSource, int32_t& clockType,
                              bool& committed) override;
    void prepareClockSync() override;
    bool checkJesdSync() override;
    double readFpgaPhaseValue() override;
    void writeFpgaPhaseValue(double value) override;
    void writePhaseDacA(uint16_t code, int32_t settlingTicks, bool mirror) override;
    void writePhaseDacB(uint16_t code, int32_t settlingTicks) override;
    void issueClockPulses(uint16_t count) override;
    void configureExportClock(int32_t exportedClock, uint32_t destination) override;

    // Settling, status and sensors.
    void configureCalDacSettling(int32_t calDacSettlingTicks,
                                 const vuUmbraHLConfig::SettlingDefaults& settling) override;
    bool isDramReady() override;
    bool waitForDramReady(uint32_t timeLimitMs) override;
    void writeInterleavingOffsetCorrection(uint8_t channel, uint8_t enable,
                                           bool remember) override;
    void startSettlingTimer(int32_t ticks) override;
    void settleThenReadIoc(int32_t timeLimitMs) override;
    uint16_t readDeviceStatus() override;
    void strobeAdcRegister68() override;
    void setAdcRegister68Bit2() override;
    void clearAdcRegister68Bit2() override;
    void clearEqualizationFilterMask() override;
    FpgaStatusFlags readFpgaStatusRegister() override;
    std::vector<int32_t> readCommittedImpedances() override;
    std::vector<int32_t> readCommittedVerticalRanges() override;
    std::vector<int32_t> readCommittedCouplings() override;
    double readPower(uint32_t kind) override;
    double readTemperature(uint32_t kind) override;
    void readClockingStatus() override;
    void readIocState(uint8_t channel, uint8_t& enable, uint8_t& valid) override;
    void readCpldRevisionDate(uint8_t& year, uint8_t& month, uint8_t& day,
                              uint8_t& hour) override;

  private:
    // The equalization words of coefficients: the first 16 converted, the
    // rest of the 16 zero.
    static vuumbraconfig::EqualizationFilterPrimitive::Coefficients equalizationWords(
        const std::vector<double>& coefficients);
    // Runs a clock commit of settings after the phase DAC: the aggregate's
    // clock settings, the ADC start-up and JESD sync, the output sync, the
    // mirror and the committed flag.
    void runClockCommit(const hsaiKestrel::ClockSettings& settings, int32_t mirrorSource,
                        int32_t mirrorType);
    double sensor(int32_t (*read)(const char*, int32_t, double*), int32_t number, uint32_t line);

    vuumbraconfig::ConfigPrimitives configPrimitives_;
    std::string resourceName_;
};

// The commit the hardware object installs: (bus, board context, device path,
// power-up limit in ms).
std::unique_ptr<vu3710API::HighLevelCommit> makeUmbraHLCommit(vuifw::FIFORegBus& bus,
                                                              vuifw::Context& parent,
                                                              const std::string& devicePath,
                                                              uint32_t powerUpLimitMs);

}  // namespace vuUmbraHLConfig
