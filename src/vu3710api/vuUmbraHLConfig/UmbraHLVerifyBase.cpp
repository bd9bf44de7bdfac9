/*
 * Turns requests in volts, hertz and selection codes into the records that the commit side writes.
 * Each request is first checked against the device capabilities, then completed from the
 * calibration data. The channel settings come first, since the scaling and digital correction
 * computations take that record as input, and both of these must be given the same offset, range
 * adjust and correction switch for their results to fit together. Clock settings and settling
 * defaults are computed independently. Unusable values leave as exceptions, never as NaN or
 * infinite coefficients.
 */
#include "vuUmbraHLConfig/UmbraHLVerifyBase.h"

#include <cmath>
#include <utility>

#include "codes/DeviceStatusCodes.h"
#include "vuKestrelDevCaps/CapabilityError.h"
#include "vuKestrelUtilities/UmbraUtilities.h"

namespace vuUmbraHLConfig {

namespace {

constexpr const char* kSource = "vuUmbraHLConfig/UmbraHLVerifyBase";
constexpr uint32_t kImpedance1MOhm = 2;
constexpr double kLargestDacCode = 65535.0;
// In hertz; used for reference source 2 in place of the rate the caller passes.
constexpr double kPxiReferenceClockRate = 1e7;

[[noreturn]] void fail(const vucodes::StatusCode& code, uint32_t line, const char* message) {
    hsaiKestrel::raiseCapabilityError(code, {kSource, line}, message);
}

// A calibration value the computation cannot use (zero, negative where a
// gain must be positive, infinite or NaN) is a software fault of the data.
void requireUsable(bool usable, uint32_t line) {
    if (!usable) fail(vucodes::kSoftwareFault, line, "");
}

// The coefficients leave the verify only when both are numbers.
template <typename Record>
Record finiteRecord(double gain, double offset, uint32_t line) {
    requireUsable(std::isfinite(gain) && std::isfinite(offset), line);
    return Record(gain, offset);
}

// 1 / G of a self-calibration gain G, which must be a non-zero number.
double reciprocalGain(const hsaiCommon::GainOffset& selfCal, uint32_t line) {
    requireUsable(std::isfinite(selfCal.gain) && selfCal.gain != 0.0, line);
    return 1.0 / selfCal.gain;
}

}  // namespace

UmbraHLVerifyBase::UmbraHLVerifyBase(
    boost::shared_ptr<const hsaiKestrel::KestrelDevCaps> capabilities,
    std::shared_ptr<const vuUmbraCalData::UmbraCalData> calibrationData)
    : capabilities_(std::move(capabilities)), calibrationData_(std::move(calibrationData)) {
    // Tests the members because the parameters have already been moved from. The other methods
    // dereference both pointers without a check and rely on this one.
    requireUsable(capabilities_ != nullptr && calibrationData_ != nullptr, __LINE__);
}

UmbraHLVerifyBase::~UmbraHLVerifyBase() = default;

// Fills the record step by step, and the order matters: the calibration lookups receive the record
// itself, so the fields that select an entry must be set before them.
hsaiKestrel::ChannelSettings UmbraHLVerifyBase::computeChannelSettings(
    uint32_t channel, int32_t coupling, int32_t impedance, double bandwidthHz,
    double verticalRangeVolts, double verticalOffsetVolts) {
    const hsaiKestrel::KestrelDevCaps& caps = *capabilities_;
    const vuUmbraCalData::UmbraCalData& cal = *calibrationData_;
    hsaiKestrel::ChannelSettings settings;
    settings.channel = caps.verifyChannel(channel);
    settings.coupling = static_cast<uint32_t>(caps.verifyCoupling(static_cast<uint32_t>(coupling)));
    settings.impedance =
        static_cast<uint32_t>(caps.verifyImpedance(static_cast<uint32_t>(impedance)));
    // Taken from the verified value, not from the request, because a request of 0 is replaced by
    // the default impedance and the lookups below need the real code.
    const auto impedanceCode = static_cast<int32_t>(settings.impedance);

    const double bandwidth = caps.verifyBandwidth(impedanceCode, bandwidthHz);
    settings.bandwidthSetting =
        static_cast<uint32_t>(caps.getBandwidthSetting(impedanceCode, bandwidth));
    // The range has to be verified before the offset, whose check takes the range as an argument.
    const double range = caps.verifyVerticalRange(impedanceCode, verticalRangeVolts);
    settings.verticalRangeSetting = caps.getVerticalRangeSetting(range);
    const double offset = caps.verifyVerticalOffset(impedanceCode, verticalOffsetVolts, range);

    if (settings.impedance == kImpedance1MOhm) {
        settings.offsetBeyondRange = static_cast<uint32_t>(
            caps.isOffsetBeyondRangeLimit(settings.verticalRangeSetting, offset));
        const hsaiCommon::GainOffset dac = cal.getOffsetDacGainOffset(settings);
        // A larger offset voltage lowers the code: with a DAC offset of 32768 and a gain of 10000
        // codes per volt, 0.5 V gives 27768. Rounding down leaves an error of less than one code,
        // which computeDigitalCorrectionSettings makes up for.
        const double code = std::floor(dac.offset - offset * dac.gain);
        // Written so that a NaN fails too: it is no DAC code.
        requireUsable(code >= 0.0 && code <= kLargestDacCode, __LINE__);
        // Converted only after the range check, since casting a double that does not fit in 16
        // bits is undefined behaviour.
        settings.offsetDacCode = static_cast<uint16_t>(code);
    } else {
        settings.offsetBeyondRange = 0;
        // The middle of the 16-bit range. The requested offset does not affect the DAC for this
        // impedance.
        settings.offsetDacCode = 0x8000;
    }
    settings.varnControlSetting = static_cast<uint8_t>(caps.getFrontEndControlFlag());
    settings.varnBandwidthCode = cal.getVarnBandwidthCode(settings);
    settings.varnAcDacCode = cal.getVarnAcDacCode(settings);
    settings.adcCoreOffsets = cal.getAdcCoreOffsets(settings);
    settings.equalizationFilter = cal.getEqualizationFilter(settings);
    settings.interleavingOffsetCorrection = cal.getInterleavingOffsetCorrection();
    return settings;
}

// Common first step of the scaling and correction computations, so both reject the same range
// adjust values and the same missing calibration entries.
UmbraHLVerifyBase::Correction UmbraHLVerifyBase::correctionOf(
    const hsaiKestrel::ChannelSettings& settings, bool correctionOn, double rangeAdjust) const {
    Correction correction{capabilities_->verifyRangeAdjust(rangeAdjust), {}};
    correction.selfCal = calibrationData_->getSelfCalGainOffset(settings);
    // The range adjust divides the scaling gain and multiplies the correction
    // gain: 0 would make the one infinite and the other a flat line.
    if (correctionOn && correction.rangeAdjust == 0.0) {
        fail(vucodes::kInvalidRangeAdjust, __LINE__, "Range Adjust must be between -1 and 1");
    }
    return correction;
}

hsaiCommon::ScalingCoefficients UmbraHLVerifyBase::computeScalingCoefficients(
    const hsaiKestrel::ChannelSettings& settings, bool digitalCorrectionEnabled,
    double verticalOffsetVolts, double rangeAdjust) {
    const Correction correction = correctionOf(settings, digitalCorrectionEnabled, rangeAdjust);
    const double halfRange = UmbraUtilities::verticalRangeSettingToVolts(
                                 static_cast<uint32_t>(settings.verticalRangeSetting)) *
                             0.5;
    // The self-calibration is left out here because the digital correction already applies it. Its
    // gain k / G times this gain halfRange / k is halfRange / G, the gain of the uncorrected case
    // below, so the range adjust cancels out.
    if (digitalCorrectionEnabled) {
        return finiteRecord<hsaiCommon::ScalingCoefficients>(
            halfRange / correction.rangeAdjust, verticalOffsetVolts, __LINE__);
    }
    const double r = reciprocalGain(correction.selfCal, __LINE__);
    return finiteRecord<hsaiCommon::ScalingCoefficients>(
        r * halfRange, verticalOffsetVolts - halfRange * (correction.selfCal.offset / correction.selfCal.gain), __LINE__);
}

hsaiCommon::DigitalCorrectionSettings UmbraHLVerifyBase::computeDigitalCorrectionSettings(
    const hsaiKestrel::ChannelSettings& settings, bool enabled, double verticalOffsetVolts,
    double rangeAdjust) {
    const Correction correction = correctionOf(settings, enabled, rangeAdjust);
    // Gain 1 and offset 0 change nothing. The return comes after correctionOf, so an invalid range
    // adjust or a missing calibration entry fails even with the correction off.
    if (!enabled) return hsaiCommon::DigitalCorrectionSettings(1.0, 0.0);
    const double k = correction.rangeAdjust;
    const double offset = correction.selfCal.offset;
    const double r = reciprocalGain(correction.selfCal, __LINE__);
    if (settings.impedance != kImpedance1MOhm) {
        // Undoes the self-calibration and then applies the range adjust: k = 0.5, gain 1.25 and
        // offset 0.1 give a gain of 0.4 and an offset of -0.04.
        return finiteRecord<hsaiCommon::DigitalCorrectionSettings>(k * r, -(offset * r) * k,
                                                                   __LINE__);
    }
    const hsaiCommon::GainOffset dac = calibrationData_->getOffsetDacGainOffset(settings);
    // Written so that a NaN gain fails too.
    requireUsable(dac.gain > 0.0, __LINE__);
    // The part of the requested offset that the whole-number DAC code could not produce. For DAC
    // offset 32768.4, gain 10000 and 0.5 V the code is 27768, which stands for 0.50004 V, so
    // -0.00004 V remains. This needs the same offset voltage that computeChannelSettings was
    // given.
    const double residual = (settings.offsetDacCode - dac.offset) / dac.gain + verticalOffsetVolts;
    const double range = UmbraUtilities::verticalRangeSettingToVolts(
        static_cast<uint32_t>(settings.verticalRangeSetting));
    // The factor 2 / range turns volts into units of half the range, the unit of the
    // self-calibration offset: for a 0.5 V range, -0.00004 V becomes -0.00016.
    return finiteRecord<hsaiCommon::DigitalCorrectionSettings>(
        k * r, ((2.0 / range) * residual - offset * r) * k, __LINE__);
}

// Fills the record along one of three paths: external sample clock, onboard clock without
// reference, or onboard clock locked to a reference. The first two return early.
hsaiKestrel::ClockSettings UmbraHLVerifyBase::computeClockSettings(
    uint32_t clockType, uint32_t referenceClockSource, uint32_t externalSampleClockSource,
    bool useCalibratedTimebase, double referenceClockRateHz,
    double externalSampleClockRateHz) const {
    const hsaiKestrel::KestrelDevCaps& caps = *capabilities_;
    hsaiKestrel::ClockSettings settings;
    settings.phaseDacSettlingTicks = static_cast<uint32_t>(caps.getClockSettleTime());
    settings.dataClockDivider = caps.getClockSettingsTailParameter();
    const double sampleClockRate = caps.getOnboardSampleClockRate();
    const double dataClockRate = caps.getFpgaClockRate();
    settings.clockType = clockType;
    if (clockType != 0) {
        settings.externalSampleClockSource =
            static_cast<uint32_t>(caps.verifyExternalClockSource(externalSampleClockSource));
        settings.externalSampleClockRate = caps.verifyExternalClockRate(externalSampleClockRateHz);
        settings.sampleClockRate = externalSampleClockRateHz;
        // Keeps the onboard ratio of sample clock to data clock. If that ratio is 8, an external
        // clock of 1.6 GHz gives a data clock of 200 MHz.
        settings.dataClockRate = externalSampleClockRateHz / (sampleClockRate / dataClockRate);
        settings.clockConfigValue = static_cast<uint32_t>(caps.getExternalSampleClockParameter());
        // Leaves before the reference checks, so the reference source and rate arguments are
        // ignored with an external sample clock.
        return settings;
    }
    settings.referenceClockSource =
        static_cast<uint32_t>(caps.verifyReferenceClockSource(referenceClockSource));
    settings.dataClockRate = dataClockRate;
    settings.sampleClockRate = sampleClockRate;
    settings.clockDividerSelect = static_cast<uint32_t>(caps.getOnboardSampleClockParameter());
    switch (referenceClockSource) {
        case 0:
            settings.referenceClockRate = 0.0;
            settings.phaseDacCode =
                useCalibratedTimebase ? calibrationData_->getTimebaseCalCode()
                                      : static_cast<uint32_t>(caps.getDefaultOnboardPhaseDacCode());
            settings.clockConfigValue = static_cast<uint32_t>(caps.getOnboardRefClockParameter());
            // Replaces the general settle time set at the top, which stays in force for the other
            // two paths.
            settings.phaseDacSettlingTicks =
                static_cast<uint32_t>(caps.getOnboardRefPhaseDacSettleTime());
            // Must return here, because the lines after the switch would overwrite the phase code
            // and configuration value with those for a reference.
            return settings;
        case 1:
        case 3:
            settings.referenceClockRate = caps.verifyReferenceClockRate(referenceClockRateHz);
            break;
        case 2:
            settings.referenceClockRate = kPxiReferenceClockRate;
            break;
        default:
            fail(vucodes::kInvalidReferenceClockSource, __LINE__,
                  "Invalid reference clock source");
    }
    // Shared by sources 1 to 3. commitClockSettings uses this code only when the FPGA does not
    // hold an enabled phase code of its own.
    settings.phaseDacCode = static_cast<uint32_t>(caps.getExternalRefPhaseDacCode());
    settings.clockConfigValue = static_cast<uint32_t>(caps.getExternalRefClockParameter());
    return settings;
}

hsaiKestrel::ClockSettings UmbraHLVerifyBase::computeDefaultClockSettings(
    bool externalSampleClock, int32_t referenceClockSource, bool externalSampleClockSource,
    double referenceClockRateHz, double externalSampleClockRateHz) {
    return computeClockSettings(externalSampleClock ? 1u : 0u,
                                static_cast<uint32_t>(referenceClockSource),
                                externalSampleClockSource ? 1u : 0u, true, referenceClockRateHz,
                                externalSampleClockRateHz);
}

vuUmbraHLConfig::SettlingDefaults UmbraHLVerifyBase::computeDefaultSettings() {
    const hsaiKestrel::KestrelDevCaps& caps = *capabilities_;
    SettlingDefaults defaults;
    defaults.settlingValueA = static_cast<uint32_t>(caps.getSettlingParameter0());
    defaults.settlingValueB = static_cast<uint32_t>(caps.getSettlingParameter1());
    defaults.settlingValueC = static_cast<uint32_t>(caps.getSettlingParameter2());
    // Looked up for the 1 MOhm impedance in every case, as these defaults do not depend on a
    // channel's settings.
    defaults.settlingValueD =
        static_cast<uint32_t>(caps.getImpedanceSettlingParameter(kImpedance1MOhm));
    defaults.settlingValueE = static_cast<uint32_t>(caps.getHardwareInitParameter());
    return defaults;
}

// Warm-up is tested first, so a device that is still warming up and also has a power fault reports
// the warm-up.
void UmbraHLVerifyBase::checkDeviceStatus(const hsaiKestrel::DeviceStatus& status) {
    if (!status.warmUpDone) fail(vucodes::kDeviceInitialization, __LINE__, "Warm-up not done");
    if (status.dcPowerFault) fail(vucodes::kDcPower, __LINE__, "DC power not good");
}

// The verify shares ownership of both objects and sees them as const. A null pointer in either
// argument throws from the constructor.
std::unique_ptr<vu3710API::HighLevelVerify> makeUmbraHLVerify(
    const boost::shared_ptr<hsaiKestrel::KestrelDevCaps>& capabilities,
    const std::shared_ptr<vuUmbraCalData::UmbraCalData>& calibrationData) {
    return std::make_unique<UmbraHLVerifyBase>(capabilities, calibrationData);
}

}  // namespace vuUmbraHLConfig
