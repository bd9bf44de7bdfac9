// The settings of a measurement library, written field by field by the driver
// core from the channel's measurement attributes, and the table that names
// each field with its attribute.
#pragma once

#include <cstddef>
#include <cstdint>
#include <variant>

class measLib;

struct measSettings {
    double lowRef = 10.0;
    double midRef = 50.0;
    double highRef = 90.0;
    int32_t percentageMethod = 2;  // 0 low/high states, 1 min/max, 2 base/top
    int32_t refLevelUnits = 1;     // 0 volts, 1 percent
    double hysteresis = 0.001;     // volts
    measLib* partner = nullptr;    // library of the other channel
    int32_t lastAcqHistogramSize = 256;
    int32_t statisticsMode = 1;
    int32_t voltageHistogramSize = 256;
    double voltageHistogramLow = -10.0;
    double voltageHistogramHigh = 10.0;
    int32_t timeHistogramSize = 256;
    double timeHistogramLowTime = -0.0005;
    double timeHistogramHighTime = 0.0005;
    double timeHistogramLowVolts = -10.0;
    double timeHistogramHighVolts = 10.0;
    int32_t polynomialInterpolationOrder = 1;
    double interpolationSamplingFactor = 5.0;
    double filterCutoffFrequency = 500000.0;
    double filterCenterFrequency = 500000.0;
    double filterWidth = 100000.0;
    double filterRipple = 0.1;             // dB
    double filterTransientPercent = 20.0;
    int32_t filterType = 0;                // 0 low, 1 high, 2 band-pass, 3 band-stop
    int32_t filterOrder = 2;
    int32_t filterTaps = 25;
    int32_t firFilterWindow = 0;           // 0, 409, 410, 420, 423, 424
    double arrayOffset = 0.0;
    double arrayGain = 1.0;
};

// Two records are equal when every field is: doubles by value (two NaN count
// as equal, so a NaN setting does not invalidate every request), the partner
// by address.
bool operator==(const measSettings& a, const measSettings& b);
inline bool operator!=(const measSettings& a, const measSettings& b) { return !(a == b); }

// One field of measSettings: its name, the driver attribute loaded into it
// (0 for none) and the member.
struct measSettingsField {
    using Member = std::variant<double measSettings::*, int32_t measSettings::*, measLib* measSettings::*>;
    const char* name;
    int32_t attributeId;
    Member member;
};

// The 30 fields in record order.
extern const measSettingsField kMeasSettingsFields[30];
