/*
 * Ties each measurement setting to its driver attribute in one table and compares two sets of
 * settings by walking that table. A member without a row would therefore not affect equality,
 * while a row with attribute 0 is still compared.
 */
#include "measSettings.h"

#include <cmath>

// Dropping a row without lowering the bound of 30 leaves a value-initialized entry, whose null
// member pointer operator== would then go through. Rows follow the order of the members in
// measSettings, not that of the attribute ids.
const measSettingsField kMeasSettingsFields[30] = {
    {"lowRef", 1150038, &measSettings::lowRef},
    {"midRef", 1150039, &measSettings::midRef},
    {"highRef", 1150040, &measSettings::highRef},
    {"percentageMethod", 1150045, &measSettings::percentageMethod},
    {"refLevelUnits", 1150016, &measSettings::refLevelUnits},
    // Loaded from the hysteresis percent times 0.01 times the vertical range.
    {"hysteresis", 1150019, &measSettings::hysteresis},
    {"partner", 1150018, &measSettings::partner},
    {"lastAcqHistogramSize", 1150020, &measSettings::lastAcqHistogramSize},
    {"statisticsMode", 0, &measSettings::statisticsMode},
    {"voltageHistogramSize", 1150021, &measSettings::voltageHistogramSize},
    {"voltageHistogramLow", 1150022, &measSettings::voltageHistogramLow},
    {"voltageHistogramHigh", 1150023, &measSettings::voltageHistogramHigh},
    {"timeHistogramSize", 1150024, &measSettings::timeHistogramSize},
    {"timeHistogramLowTime", 1150027, &measSettings::timeHistogramLowTime},
    {"timeHistogramHighTime", 1150028, &measSettings::timeHistogramHighTime},
    {"timeHistogramLowVolts", 1150025, &measSettings::timeHistogramLowVolts},
    {"timeHistogramHighVolts", 1150026, &measSettings::timeHistogramHighVolts},
    {"polynomialInterpolationOrder", 1150029, &measSettings::polynomialInterpolationOrder},
    {"interpolationSamplingFactor", 1150030, &measSettings::interpolationSamplingFactor},
    {"filterCutoffFrequency", 1150031, &measSettings::filterCutoffFrequency},
    {"filterCenterFrequency", 1150032, &measSettings::filterCenterFrequency},
    {"filterWidth", 1150041, &measSettings::filterWidth},
    {"filterRipple", 1150033, &measSettings::filterRipple},
    {"filterTransientPercent", 1150034, &measSettings::filterTransientPercent},
    {"filterType", 1150035, &measSettings::filterType},
    {"filterOrder", 1150036, &measSettings::filterOrder},
    {"filterTaps", 1150037, &measSettings::filterTaps},
    {"firFilterWindow", 1150042, &measSettings::firFilterWindow},
    {"arrayOffset", 1150044, &measSettings::arrayOffset},
    {"arrayGain", 1150043, &measSettings::arrayGain},
};

namespace {

struct FieldEqual {
    const measSettings& a;
    const measSettings& b;
    // Preferred over the template for double members, as a non-template overload wins on an equal
    // match. NaN against NaN gives true, NaN against 5.0 false, and 0.0 against -0.0 true.
    bool operator()(double measSettings::*m) const {
        return a.*m == b.*m || (std::isnan(a.*m) && std::isnan(b.*m));
    }
    // Serves the int32_t members and partner, whose library is not looked into.
    template <typename T>
    bool operator()(T measSettings::*m) const {
        return a.*m == b.*m;
    }
};

}  // namespace

bool operator==(const measSettings& a, const measSettings& b) {
    for (const measSettingsField& field : kMeasSettingsFields) {
        // The type held by the variant selects the overload, so a new alternative in Member must
        // support == to compile here.
        if (!std::visit(FieldEqual{a, b}, field.member)) return false;
    }
    return true;
}
