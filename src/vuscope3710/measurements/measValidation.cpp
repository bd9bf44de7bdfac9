/*
 * Turns the samples and settings of a request into one status code, that of the first check to
 * fail. validateMeasInputs runs the whole list and ends in validateMeasLimits; validateStepInputs
 * tests the samples and then just what the step id calls for, falling back to the whole list for
 * ids it does not name. When several settings are bad, the order of the checks decides which code
 * is returned, so moving one changes results.
 */
#include "measValidation.h"

#include "MeasStatus.h"
#include "measArray.h"
#include "measSettings.h"
#include "vuscope3710Attributes.h"

using namespace measLibStatus;

namespace {

// A negative setting becomes a huge number, -1 turning into 4294967295, so a single upper bound
// refuses both ends of the range.
uint32_t asUnsigned(int32_t v) { return static_cast<uint32_t>(v); }

bool outsidePercent(double level) { return level < 0 || level > 100; }

// Samples without a buffer hold none.
uint32_t heldCount(const measArray& samples) {
    return samples.data != nullptr ? samples.count : 0;
}

}  // namespace

int32_t validateMeasInputs(const measArray& samples, const measSettings& s) {
    return validateMeasInputs(heldCount(samples), samples.increment, s);
}

int32_t validateMeasInputs(uint32_t count, double increment, const measSettings& s) {
    if (count == 0) return kNoSamples;
    // Written as a negation so that a NaN increment, which is not greater than 0 either, is
    // refused too.
    if (!(increment > 0)) return kIncrementNotPositive;
    // The range of 0 to 100 holds for percent alone: a highRef of 120 fails here with units 1 but
    // passes as volts with units 0. Units above 1 skip this test and are refused further down.
    if (asUnsigned(s.refLevelUnits) == 1 &&
        (outsidePercent(s.lowRef) || outsidePercent(s.midRef) || outsidePercent(s.highRef)))
        return kRefLevelsInvalid;
    // Applies whatever the units; equal neighbouring levels pass.
    if (s.lowRef > s.midRef || s.midRef > s.highRef) return kRefLevelsInvalid;
    if (asUnsigned(s.filterOrder) == 0) return kKernelOrderInvalid;
    if (asUnsigned(s.polynomialInterpolationOrder) == 0) return kInterpolationOrderZero;
    if (asUnsigned(s.filterType) > 3) return kKernelFilterTypeInvalid;
    if (asUnsigned(s.filterTaps) == 0) return kKernelTapsInvalid;
    if (!(s.interpolationSamplingFactor > 0)) return kSamplingFactorInvalid;
    // Accepts 0 up to but not including 100; the negated half also refuses a NaN.
    if (s.filterTransientPercent < 0 || !(s.filterTransientPercent < 100)) return kTransientPercentInvalid;
    if (asUnsigned(s.percentageMethod) > 2) return kPercentageMethodInvalid;
    if (asUnsigned(s.refLevelUnits) > 1) return kRefLevelUnitsInvalid;
    if (s.lastAcqHistogramSize == 0 || s.voltageHistogramSize == 0 || s.timeHistogramSize == 0)
        return kHistogramSizeZero;
    // Catches what the tests against 0 let by, such as a filterOrder of -1.
    return validateMeasLimits(s);
}

int32_t validateStepInputs(uint32_t id, const measArray& samples, const measSettings& s) {
    return validateStepInputs(id, heldCount(samples), samples.increment, s);
}

int32_t validateStepInputs(uint32_t id, uint32_t count, double increment, const measSettings& s) {
    if (count == 0) return kNoSamples;
    if (!(increment > 0)) return kIncrementNotPositive;
    // Within a case the tests keep their relative order from validateMeasInputs, so both functions
    // agree on which of these settings is reported first.
    switch (id) {
        // The element-wise steps, windows, spectra (with the dB conversion's
        // spectrum and frequency), derivative, integral, running average,
        // impulse and the two-channel arithmetic read no checked setting.
        case 4000: case 4002: case 4003: case 4006: case 4007: case 4008: case 4009: case 4010:
        case 4012: case 4013: case 4014: case 4015: case 4016: case 4019: case 4020: case 4023:
        case 4024: case 4025: case 4026: case 4027:
            return kSuccess;
        // The last-acquisition histogram also computes the minimum and the
        // peak to peak, which read no setting.
        case 4001: return s.lastAcqHistogramSize == 0 ? kHistogramSizeZero : kSuccess;
        case 4004: return s.voltageHistogramSize == 0 ? kHistogramSizeZero : kSuccess;
        case 4005: return s.timeHistogramSize == 0 ? kHistogramSizeZero : kSuccess;
        case 4011:
            if (asUnsigned(s.polynomialInterpolationOrder) == 0) return kInterpolationOrderZero;
            if (!(s.interpolationSamplingFactor > 0)) return kSamplingFactorInvalid;
            return kSuccess;
        case 4017: case 4018: case 4022:
            if (asUnsigned(s.filterOrder) == 0) return kKernelOrderInvalid;
            if (asUnsigned(s.filterType) > 3) return kKernelFilterTypeInvalid;
            if (s.filterTransientPercent < 0 || !(s.filterTransientPercent < 100)) return kTransientPercentInvalid;
            return kSuccess;
        // Reads the taps in place of the order and the transient percentage, so bad values of
        // those two do not stop this step.
        case 4021:
            if (asUnsigned(s.filterType) > 3) return kKernelFilterTypeInvalid;
            if (asUnsigned(s.filterTaps) == 0) return kKernelTapsInvalid;
            return kSuccess;
        default:
            return validateMeasInputs(count, increment, s);
    }
}

int32_t validateMeasLimits(const measSettings& s) {
    // A setting equal to its maximum passes. The sampling factor is compared as a double, so a
    // negative one is not caught here but by the test in validateMeasInputs.
    if (asUnsigned(s.filterOrder) > VUSCOPE_VAL_MEAS_FILTER_ORDER_MAX ||
        asUnsigned(s.filterTaps) > VUSCOPE_VAL_MEAS_FILTER_TAPS_MAX ||
        asUnsigned(s.polynomialInterpolationOrder) > VUSCOPE_VAL_MEAS_POLYNOMIAL_INTERPOLATION_ORDER_MAX ||
        s.interpolationSamplingFactor > VUSCOPE_VAL_MEAS_INTERPOLATION_SAMPLING_FACTOR_MAX ||
        asUnsigned(s.lastAcqHistogramSize) > VUSCOPE_VAL_MEAS_LAST_ACQ_HISTOGRAM_SIZE_MAX ||
        asUnsigned(s.voltageHistogramSize) > VUSCOPE_VAL_MEAS_VOLTAGE_HISTOGRAM_SIZE_MAX ||
        asUnsigned(s.timeHistogramSize) > VUSCOPE_VAL_MEAS_TIME_HISTOGRAM_SIZE_MAX)
        return kSettingBeyondLimit;
    return kSuccess;
}
