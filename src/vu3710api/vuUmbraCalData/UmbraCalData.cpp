/*
 * Loads up to three calibration records and answers hardware settings queries from them. The
 * constructors decode the blobs in the order factory, external, self, and put fallback records
 * where no blob is given. Getters that take channel settings validate them, build a configuration
 * key and look it up in one table. The interleaving, timebase, TDC and phase queries depend on
 * validity flags instead. Failures go through raiseCalDataError(), which this code relies on not
 * to return.
 */
#include "vuUmbraCalData/UmbraCalData.h"

#include <cmath>
#include <vector>

#include "codes/DeviceStatusCodes.h"

namespace vuUmbraCalData {

namespace {

// Names this file in errors raised directly here; lookup() reports the source file of the map
// instead.
constexpr const char* kSource = "vuUmbraCalData/UmbraCalData";

// The default timebase has its valid flag false, so getTimebaseCalCode() raises an error on this
// record instead of returning 0.
ExternalCalData fallbackExternal() {
    return ExternalCalData(ExternalCalHeader(RevisionInfo(102, 5, 5), VerificationInfo(),
                                             AdjustmentInfo(), ReservedField()),
                           ExternalDcCompAttnCal(), ExternalTimebaseCal(),
                           ExternalEqualizationCal(), "none");
}

// Both flags are false and both polynomials empty, so the TDC and phase queries raise their own
// errors on this record.
SelfCalData fallbackSelf() {
    return SelfCalData(SelfCalHeader(RevisionInfo(103, 3, 3), AdjustmentInfo(), ReservedField()),
                       {}, {}, {}, false, {}, false, ReservedField());
}

uint32_t rangeOf(const hsaiKestrel::ChannelSettings& settings) {
    return static_cast<uint32_t>(settings.verticalRangeSetting);
}

// Settings that no calibration map can hold, refused before any lookup.
void validateChannelSettings(const hsaiKestrel::ChannelSettings& settings) {
    const uint32_t range = rangeOf(settings);
    const bool fiftyOhm = settings.impedance == 1;
    const bool extended = settings.offsetBeyondRange == 1;
    // With impedance 1, range 5 passes but range 6 does not, and offsetBeyondRange is refused.
    // With another nonzero impedance, offsetBeyondRange is refused for range 2 but accepted for
    // range 4. Ranges above 9 can pass here; frontEndStage() refuses them where it is used.
    if (settings.channel > 1 || settings.impedance == 0 || settings.coupling == 0 || range == 0 ||
        (fiftyOhm && range > 5) || (fiftyOhm && extended) ||
        (!fiftyOhm && extended && range >= 1 && range <= 3)) {
        raiseCalDataError(vucodes::kChannelConfigurationNotFound, kSource, __LINE__, "");
    }
}

// The front-end range stage of a range setting: 1-3 give 0, 4-6 1, 7-9 2.
uint32_t frontEndStage(uint32_t range) {
    // Without the lower bound, range 0 would wrap around in the unsigned subtraction below and
    // give a huge stage.
    if (range < 1 || range > 9) {
        raiseCalDataError(vucodes::kConfigInvalidValue, kSource, __LINE__,
                          "Invalid Vertical Range Setting");
    }
    return (range - 1) / 3;
}

// Returns a reference into the map, so no entry is copied here; the getters return their results
// by value. The null test must come before the dereference.
template <typename Map>
const auto& lookup(const Map& map, const tDeviceConfigurationKey& key) {
    const auto* value = map.find(key);
    if (value == nullptr) {
        raiseCalDataError(vucodes::kChannelConfigurationNotFound, Map::kSourceFile, __LINE__);
    }
    return *value;
}

// c[0] + c[1] x + c[2] x^2 + ..., by Horner's rule; no coefficients give 0.
double evaluatePolynomial(const std::vector<double>& coefficients, double x) {
    double value = 0.0;
    // For coefficients 2, 3, 4 and x = 2 the value runs 4, then 4 * 2 + 3 = 11, then 11 * 2 + 2 =
    // 24.
    for (auto it = coefficients.rbegin(); it != coefficients.rend(); ++it) value = value * x + *it;
    return value;
}

}  // namespace

// The fallbacks are in place before the factory blob is read. If loading throws, construction
// fails and no half-filled object remains.
UmbraCalData::UmbraCalData(CalBlob factoryBlob)
    : external(fallbackExternal()), self(fallbackSelf()) {
    loadRecordFromBlob(factoryBlob, factory);
}

UmbraCalData::UmbraCalData(CalBlob factoryBlob, CalBlob externalBlob) : self(fallbackSelf()) {
    loadRecordFromBlob(factoryBlob, factory);
    loadRecordFromBlob(externalBlob, external);
}

// No fallback is needed because all three records are loaded; an error in one blob stops the
// construction.
UmbraCalData::UmbraCalData(CalBlob factoryBlob, CalBlob externalBlob, CalBlob selfBlob) {
    loadRecordFromBlob(factoryBlob, factory);
    loadRecordFromBlob(externalBlob, external);
    loadRecordFromBlob(selfBlob, self);
}

UmbraCalData::~UmbraCalData() = default;

uint8_t UmbraCalData::getVarnBandwidthCode(const hsaiKestrel::ChannelSettings& settings) const {
    validateChannelSettings(settings);
    // The key varies only with channel and stage, so ranges 4, 5 and 6 of one channel share a
    // code.
    return lookup(factory.varnBandwidth,
                  {settings.channel, 0, 1, 0, 0, frontEndStage(rangeOf(settings))});
}

uint16_t UmbraCalData::getVarnAcDacCode(const hsaiKestrel::ChannelSettings& settings) const {
    validateChannelSettings(settings);
    // Uses the same key pattern as the bandwidth code, but in the external record.
    return lookup(external.dcCompAttn.varnAcDacCode,
                  {settings.channel, 0, 1, 0, 0, frontEndStage(rangeOf(settings))});
}

hsaiCommon::GainOffset UmbraCalData::getOffsetDacGainOffset(
    const hsaiKestrel::ChannelSettings& settings) const {
    validateChannelSettings(settings);
    // The full range setting goes into this key and the last field is fixed at 2, so each range
    // needs its own entry. Impedance is left at 0 and has no influence.
    const auto& entry =
        lookup(external.dcCompAttn.offsetDac,
               {settings.channel, 0, 1, rangeOf(settings), settings.offsetBeyondRange, 2});
    return hsaiCommon::GainOffset(entry.gain, entry.offset);
}

hsaiCommon::GainOffset UmbraCalData::getSelfCalGainOffset(
    const hsaiKestrel::ChannelSettings& settings) const {
    validateChannelSettings(settings);
    const auto& entry =
        lookup(self.gainAndOffset, {settings.channel, settings.impedance, 1, rangeOf(settings),
                                    settings.offsetBeyondRange, 2});
    // Coupling 1 selects the DC offset and other values the AC offset; 0 was refused by the
    // validation. The gain is the same for both.
    return hsaiCommon::GainOffset(entry.gain,
                                  settings.coupling == 1 ? entry.offsetDc : entry.offsetAc);
}

hsaiKestrel::AdcCoreOffsets UmbraCalData::getAdcCoreOffsets(
    const hsaiKestrel::ChannelSettings& settings) const {
    validateChannelSettings(settings);
    // Only the channel varies in this key, yet the other settings must still pass validation.
    return lookup(self.adcCalData, {settings.channel, 0, 1, 0, 0, 2});
}

hsaiKestrel::EqualizationFilter UmbraCalData::getEqualizationFilter(
    const hsaiKestrel::ChannelSettings& settings) const {
    validateChannelSettings(settings);
    // The bandwidth setting is part of this key, while offsetBeyondRange is fixed at 0 and does
    // not affect the choice of filter.
    return lookup(
        external.equalization.equalizationFilter,
        {settings.channel, settings.impedance, settings.bandwidthSetting, rangeOf(settings), 0, 2});
}

hsaiKestrel::InterleavingOffsetCorrectionConfiguration
UmbraCalData::getInterleavingOffsetCorrection() const {
    if (!factory.iocValid) {
        raiseCalDataError(vucodes::kIocDataInvalid, kSource, __LINE__, "IOC cal data invalid");
    }
    return factory.interleavingOffsetCorrection.configuration;
}

uint16_t UmbraCalData::getTimebaseCalCode() const {
    if (!external.timebase.timebaseCalValid) {
        raiseCalDataError(vucodes::kTimebaseCalibrationInvalid, kSource, __LINE__);
    }
    return external.timebase.timebaseCalCode;
}

double UmbraCalData::evaluateTdcCalibration(uint32_t count, double step) const {
    if (!self.tdcCalibrationValid) {
        raiseCalDataError(vucodes::kTdcCalibrationInvalid, kSource, __LINE__);
    }
    // count is converted before the multiplication, so a fractional step keeps its fraction.
    return evaluatePolynomial(self.tdcCalibration, static_cast<double>(count) * step);
}

uint32_t UmbraCalData::computePhaseDacCode(double* appliedAdjustment, double currentPosition,
                                           double requestedAdjustment, double period) const {
    const double target = currentPosition + requestedAdjustment;
    const double half = period / 2;
    // Wraps the target into half a period either side of zero; floor() makes this work for
    // negative targets too. With period 10, position 4 and request 3, the target 7 gives 12 - 10 =
    // 2, and 2 - 5 = -3.
    const double remainder = (target + half) - period * std::floor((target + half) / period);
    // An odd multiple of half a period maps to +half when positive, -half otherwise.
    const double wrapped = remainder != 0 ? remainder - half : (target > -half ? half : -half);
    // Can differ from the request by whole periods: in the example above it is -3 - 4 = -7 instead
    // of 3. It is written before the checks below, so the caller's variable changes even when they
    // raise an error. Null means the caller does not want it.
    if (appliedAdjustment != nullptr) *appliedAdjustment = wrapped - currentPosition;
    if (!self.phaseCalibrationValid) {
        raiseCalDataError(vucodes::kPhaseCalibrationInvalid, kSource, __LINE__);
    }
    // A zero period makes the wrapped position NaN, which carries through the polynomial if it has
    // a coefficient and is stopped by the range test.
    const double code = evaluatePolynomial(self.phaseCalibration, wrapped);
    // Written so that a NaN fails too: it is no DAC code.
    if (!(code >= 0.0 && code <= 4294967295.0)) {
        raiseCalDataError(vucodes::kSoftwareFault, kSource, __LINE__);
    }
    // The cast drops the fraction, so 1234.9 gives 1234. Converting a value outside the range of
    // uint32_t would be undefined, which is why the test comes first.
    return static_cast<uint32_t>(code);
}

}  // namespace vuUmbraCalData
