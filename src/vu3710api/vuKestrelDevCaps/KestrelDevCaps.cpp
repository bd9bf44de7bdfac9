/*
 * Answers capability queries and checks requested settings against tables that a derived class has
 * filled beforehand. A verify method returns the value to use or raises, so callers need no
 * separate result test. Listed codes go through verifyListed, clock rates through verifyRate, and
 * tables keyed by a setting or an impedance through lookupOrThrow, which raises for a missing key.
 * Code 0 stands for the default in verifyImpedance and verifyCoupling, but is searched like any
 * other code for clock sources, exported clocks and terminals.
 */
#include "vuKestrelDevCaps/KestrelDevCaps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "codes/DeviceStatusCodes.h"
#include "vuKestrelDevCaps/CapabilityError.h"
#include "vuKestrelDevCaps/CapabilityLookups.h"
#include "vuumbraconfig/ConfigurationTexts.h"

namespace hsaiKestrel {

namespace {

constexpr const char* kSource = "vuKestrelDevCaps/KestrelDevCaps";

// The line comes in as an argument because __LINE__ expands where it is written; used in here, it
// would name this helper for every error.
CapabilityRaiseSite site(uint32_t line) {
    return {kSource, line};
}

// "text, text, " over the allowed codes in stored order.
std::string listText(const std::vector<int32_t>& codes, std::string (*toText)(int32_t)) {
    std::string text;
    for (int32_t code : codes) {
        text += toText(code);
        text += ", ";
    }
    return text;
}

// Accepts a code found in the allowed list; otherwise raises error with the
// heading and the list's texts.
int32_t verifyListed(uint32_t code, const std::vector<int32_t>& allowed,
                     const vucodes::StatusCode& error, const char* heading,
                     std::string (*toText)(int32_t), uint32_t line) {
    const auto found = std::find_if(allowed.begin(), allowed.end(), [code](int32_t entry) {
        // The sign test has to come before the cast: an entry of -1 would otherwise become
        // 4294967295 and match that code.
        return entry >= 0 && static_cast<uint32_t>(entry) == code;
    });
    // Returns the stored int32_t entry, which avoids narrowing the unsigned code. The list's texts
    // are built only when the search has failed.
    if (found != allowed.end()) return *found;
    const std::string list = listText(allowed, toText);
    raiseCapabilityError(error, site(line),
                         [&](CapabilityMessage& message) { message.text(heading).text(list); });
}

[[noreturn]] void raiseNotImplemented(uint32_t line) {
    raiseCapabilityError(vucodes::kMethodNotImplemented, site(line), "");
}

// Accepts minimum <= value <= maximum (so never a NaN).
bool within(double value, double minimum, double maximum) noexcept {
    return minimum <= value && value <= maximum;
}

// Accepts minimum <= rate <= maximum; otherwise raises error with
// "<heading><minimum>Hz and <maximum>Hz.".
double verifyRate(double rate, double minimum, double maximum, const vucodes::StatusCode& error,
                  const char* heading, uint32_t line) {
    // Both bounds are accepted and no tolerance applies: with both at 10e6, a rate of 10000000
    // passes and 10000001 raises.
    if (within(rate, minimum, maximum)) return rate;
    raiseCapabilityError(error, site(line), [&](CapabilityMessage& message) {
        message.text(heading).number(minimum).text("Hz and ").number(maximum).text("Hz.");
    });
}

}  // namespace

int32_t KestrelDevCaps::getImpedanceSettlingParameter(uint32_t impedance) const {
    // Refuses unknown codes before the cast to int32_t. The default impedance is not substituted
    // for 0 here.
    if (impedance != kImpedance50Ohm && impedance != kImpedance1MOhm) {
        raiseCapabilityError(vucodes::kConfigInvalidValue, site(__LINE__), "");
    }
    return lookupOrThrow(impedanceSettlingParameter, static_cast<int32_t>(impedance));
}

double KestrelDevCaps::getFullBandwidth(uint32_t impedance) const {
    // Type 1 selects the full-bandwidth entry, and verifyImpedance replaces 0 by the default. With
    // the 1 GS/s tables, 0 becomes 1 MOhm and the result is 300e6.
    return getBandwidth(1, verifyImpedance(impedance));
}

// Each unsupported operation passes its own __LINE__, so the error context tells which one was
// called; folding them into one shared line would lose that.
void KestrelDevCaps::unsupportedOperation1() const {
    raiseNotImplemented(__LINE__);
}
void KestrelDevCaps::unsupportedOperation2() const {
    raiseNotImplemented(__LINE__);
}
void KestrelDevCaps::unsupportedOperation3() const {
    raiseNotImplemented(__LINE__);
}
void KestrelDevCaps::unsupportedOperation4() const {
    raiseNotImplemented(__LINE__);
}
void KestrelDevCaps::unsupportedOperation5() const {
    raiseNotImplemented(__LINE__);
}
void KestrelDevCaps::unsupportedOperation6() const {
    raiseNotImplemented(__LINE__);
}
void KestrelDevCaps::unsupportedOperation7() const {
    raiseNotImplemented(__LINE__);
}
void KestrelDevCaps::unsupportedOperation8() const {
    raiseNotImplemented(__LINE__);
}
void KestrelDevCaps::unsupportedOperation9() const {
    raiseNotImplemented(__LINE__);
}
void KestrelDevCaps::unsupportedOperation10() const {
    raiseNotImplemented(__LINE__);
}
void KestrelDevCaps::unsupportedOperation11() const {
    raiseNotImplemented(__LINE__);
}
void KestrelDevCaps::unsupportedOperation12() const {
    raiseNotImplemented(__LINE__);
}
void KestrelDevCaps::unsupportedOperation13() const {
    raiseNotImplemented(__LINE__);
}
void KestrelDevCaps::unsupportedOperation14() const {
    raiseNotImplemented(__LINE__);
}
void KestrelDevCaps::unsupportedOperation15() const {
    raiseNotImplemented(__LINE__);
}

// Returns a copy of the table. An unknown impedance, 0 included, gives an empty map, and the
// rejection is left to the lookup in getBandwidth.
std::map<int32_t, double> KestrelDevCaps::bandwidthsOf(int32_t impedance) const {
    if (impedance == kImpedance50Ohm) return bandwidths50Ohm;
    if (impedance == kImpedance1MOhm) return bandwidths1MOhm;
    return {};
}

double KestrelDevCaps::getBandwidth(int32_t bandwidthType, int32_t impedance) const {
    const std::map<int32_t, double> bandwidths = bandwidthsOf(impedance);
    int32_t setting = 0;
    // Types 0 and 1 share the full entry: at 50 ohm the 1 GS/s tables give 400e6 for either and
    // 150e6 for type 3. An unknown type raises here, before an unknown impedance is noticed by the
    // lookup.
    if (bandwidthType == 0 || bandwidthType == 1) {
        setting = kBandwidthSettingFull;
    } else if (bandwidthType == 3) {
        setting = kBandwidthSettingLimited;
    } else {
        raiseCapabilityError(vucodes::kInvalidBandwidthType, site(__LINE__), "");
    }
    return lookupOrThrow(bandwidths, setting);
}

std::vector<double> KestrelDevCaps::getAllowedVerticalRanges(int32_t impedance) const {
    // Every code other than 50 ohm gets the 1 MOhm limit; nothing is rejected here.
    const double limit = impedance == kImpedance50Ohm ? maxRange50Ohm : maxRange1MOhm;
    std::vector<double> ranges;
    for (const auto& [setting, volts] : rangeVolts) {
        // Stopping at the first range above the limit relies on the volts rising with the setting,
        // because the map is walked in ascending key order. If a device's table broke that order,
        // later ranges within the limit would be lost.
        if (volts > limit) break;
        ranges.push_back(volts);
    }
    return ranges;
}

double KestrelDevCaps::verifyBandwidth(int32_t impedance, double bandwidth) const {
    // The limit comes from the single full-bandwidth values, not from the maps that getBandwidth
    // reads. A bandwidth equal to the limit passes, and the impedance must be one of the two
    // codes, as 0 is not replaced by the default.
    double limit = 0.0;
    if (impedance == kImpedance50Ohm) {
        limit = fullBandwidth50Ohm;
    } else if (impedance == kImpedance1MOhm) {
        limit = fullBandwidth1MOhm;
    } else {
        raiseCapabilityError(vucodes::kConfigInvalidValue, site(__LINE__), "invalid impedance");
    }
    // A NaN compares false with the limit; it is refused like a bandwidth
    // above it rather than accepted.
    if (bandwidth > limit || std::isnan(bandwidth)) {
        raiseCapabilityError(vucodes::kInvalidBandwidthType, site(__LINE__),
                             [&](CapabilityMessage& message) {
                                 message.text("Minimum bandwidth must be less than ").number(limit);
                             });
    }
    return bandwidth;
}

uint32_t KestrelDevCaps::verifyChannel(uint32_t channel) const {
    // The count is tested before its cast, since a negative one would become a huge unsigned limit
    // and let almost any channel through. With two channels, 0 and 1 pass and 2 raises.
    if (numberOfChannels > 0 && channel < static_cast<uint32_t>(numberOfChannels)) return channel;
    raiseCapabilityError(vucodes::kInvalidChannel, site(__LINE__),
                         [&](CapabilityMessage& message) {
                             message.text("Channel number must be between ")
                                 .integer(0)
                                 .text(" and ")
                                 .unsignedInteger(static_cast<uint32_t>(numberOfChannels) - 1u);
                         });
}

int32_t KestrelDevCaps::verifyImpedance(uint32_t impedance) const {
    // The default is returned without a search in the allowed list, so a device's tables must
    // choose a default that is itself allowed.
    if (impedance == 0) return defaultImpedance;
    return verifyListed(impedance, allowedImpedances, vucodes::kInvalidImpedance,
                        "Valid Impedances: ", vuumbraconfig::impedanceToText, __LINE__);
}

int32_t KestrelDevCaps::verifyCoupling(uint32_t coupling) const {
    // Works like verifyImpedance: with the 1 GS/s tables, 0 gives coupling 1, 2 gives 2, and 3
    // raises with the texts of the allowed couplings.
    if (coupling == 0) return defaultCoupling;
    return verifyListed(coupling, allowedCouplings, vucodes::kInvalidCouplingType,
                        "Valid Couplings: ", vuumbraconfig::couplingToText, __LINE__);
}

double KestrelDevCaps::verifyRangeAdjust(double rangeAdjust) const {
    // Both ends are accepted, and a NaN is refused because it fails the comparisons in within().
    if (within(rangeAdjust, -1.0, 1.0)) return rangeAdjust;
    raiseCapabilityError(vucodes::kInvalidRangeAdjust, site(__LINE__),
                         "Range Adjust must be between -1 and 1");
}

double KestrelDevCaps::verifyVerticalRange(int32_t impedance, double range) const {
    const char* heading = nullptr;
    double maximum = 0.0;
    // The heading and the maximum are chosen together, so the message names the limit that was
    // applied. With the 1 GS/s tables at 50 ohm, 0 V and 5 V pass and 5.1 V raises.
    if (impedance == kImpedance50Ohm) {
        heading = "The vertical range for 50 ohm impedance must be between 0V and ";
        maximum = maxRange50Ohm;
    } else if (impedance == kImpedance1MOhm) {
        heading = "The vertical range for 1M ohm impedance must be between 0V and ";
        maximum = maxRange1MOhm;
    } else {
        raiseCapabilityError(vucodes::kInvalidVerticalRange, site(__LINE__),
                             "An invalid impedance was passed into this function");
    }
    if (within(range, 0.0, maximum)) return range;
    raiseCapabilityError(
        vucodes::kInvalidVerticalRange, site(__LINE__),
        [&](CapabilityMessage& message) { message.text(heading).number(maximum).text("V."); });
}

double KestrelDevCaps::verifyVerticalOffset(int32_t impedance, double offset, double range) const {
    // This check also refuses any impedance other than the two known codes, which is why the else
    // branch below can stand for 1 MOhm. The cast names the interface through which the call is
    // made; the call stays virtual, so a derived class's override is used.
    const double acceptedRange =
        static_cast<const hsaiCommon::HsaiDevCaps&>(*this).verifyVerticalRange(impedance, range);
    // The limits at 1 MOhm are stored by range setting, so the accepted volts are translated
    // first; setting 4, for example, permits offsets from -248.75 to 248.75 V in the 1 GS/s
    // tables.
    const int32_t setting = getVerticalRangeSetting(acceptedRange);
    const char* heading = nullptr;
    double minimum = 0.0;
    double maximum = 0.0;
    // At 50 ohm one pair of limits serves all ranges; the setting is not used.
    if (impedance == kImpedance50Ohm) {
        heading = "The vertical offset for 50 ohm impedance must be between ";
        minimum = minOffset50Ohm;
        maximum = maxOffset50Ohm;
    } else {
        heading = "The vertical offset for 1M ohm impedance must be between ";
        minimum = lookupOrThrow(minOffset1MOhm, setting);
        maximum = lookupOrThrow(maxOffset1MOhm, setting);
    }
    // Both bounds must hold, so a NaN offset is refused at either impedance.
    if (within(offset, minimum, maximum)) return offset;
    raiseCapabilityError(
        vucodes::kInvalidVerticalOffset, site(__LINE__), [&](CapabilityMessage& message) {
            message.text(heading).number(minimum).text(" V and ").number(maximum).text(" V.");
        });
}

int32_t KestrelDevCaps::verifyTimeout(int32_t timeout) const {
    // Zero is a valid timeout; only negative values raise.
    if (timeout >= 0) return timeout;
    raiseCapabilityError(vucodes::kConfigInvalidValue, site(__LINE__),
                         "Invalid timeout value for Wait Until Settled");
}

double KestrelDevCaps::verifyExternalClockRate(double rate) const {
    return verifyRate(rate, minExternalClockRate, maxExternalClockRate,
                      vucodes::kInvalidExternalSampleClockRate,
                      "External clock rate must be between ", __LINE__);
}

int32_t KestrelDevCaps::verifyExternalClockSource(uint32_t source) const {
    // Code 0 is searched in the list like any other here, so it passes only where a device allows
    // it, as the 1 GS/s tables do.
    return verifyListed(
        source, allowedExternalClockSources, vucodes::kInvalidExternalSampleClockSource,
        "Valid External Clock Sources: ", vuumbraconfig::externalClockSourceToText, __LINE__);
}

double KestrelDevCaps::verifyReferenceClockRate(double rate) const {
    return verifyRate(rate, minReferenceClockRate, maxReferenceClockRate,
                      vucodes::kInvalidReferenceClockRate, "Reference clock rate must be between ",
                      __LINE__);
}

int32_t KestrelDevCaps::verifyReferenceClockSource(uint32_t source) const {
    return verifyListed(source, allowedReferenceClockSources, vucodes::kInvalidReferenceClockSource,
                        "Valid Reference Clocks: ", vuumbraconfig::referenceClockSourceToText,
                        __LINE__);
}

int32_t KestrelDevCaps::verifyExportedClock(uint32_t clock) const {
    // Membership counts, not a range: with the allowed list {0, 2} of the 1 GS/s tables, 1 is
    // refused although it lies between the two.
    return verifyListed(clock, allowedExportedClocks, vucodes::kInvalidExportedClock,
                        "Valid Exported Clocks: ", vuumbraconfig::clockTypeToText, __LINE__);
}

int32_t KestrelDevCaps::verifyOutputTerminal(uint32_t terminal) const {
    return verifyListed(terminal, allowedOutputTerminals, vucodes::kInvalidOutputTerminal,
                        "Valid Output Terminals: ", vuumbraconfig::exportedClockToText, __LINE__);
}

double KestrelDevCaps::getOffsetLimit(int32_t path, uint32_t rangeSetting) const {
    // Range settings are small positive numbers; anything that does not fit
    // the table's key type is not in the table either.
    if (rangeSetting == 0 || rangeSetting > static_cast<uint32_t>(INT32_MAX)) {
        raiseCapabilityError(vucodes::kConfigInvalidValue, site(__LINE__), "");
    }
    const auto setting = static_cast<int32_t>(rangeSetting);
    if (path == 1) {
        // The 1 MOhm table also has entries for settings 1 to 3, so the lookup alone would accept
        // them; this test keeps path 1 to settings from 4 upwards. Setting 4 gives 248.75 with the
        // 1 GS/s tables.
        if (setting <= 3) raiseCapabilityError(vucodes::kConfigInvalidValue, site(__LINE__), "");
        return lookupOrThrow(maxOffset1MOhm, setting);
    }
    // Here every setting in the table is accepted: with the 1 GS/s tables, 3 gives 5.0, 7 gives
    // 25.0 and 10 raises from the lookup.
    if (path == 0) return lookupOrThrow(primaryPathOffsetLimit, setting);
    raiseCapabilityError(vucodes::kConfigInvalidValue, site(__LINE__), "");
}

int32_t KestrelDevCaps::getStageMaximumRangeSetting(int32_t stage) const {
    // These limits are fixed here and do not follow the tables. The last one equals the nine range
    // settings of the 1 GS/s module, so a device with another count would need its own values.
    switch (stage) {
        case 0:
            return 3;
        case 1:
            return 6;
        case 2:
            return 9;
        default:
            raiseCapabilityError(vucodes::kConfigInvalidValue, site(__LINE__), "");
    }
}

std::vector<int32_t> KestrelDevCaps::getSelectionList1(int32_t selector) const {
    // Only selector 1 shortens the list; any other value, negative ones included, gets the longer
    // list and no error.
    if (selector == 1) return {0};
    return {0, 1};
}

std::vector<int32_t> KestrelDevCaps::getSelectionList2(int32_t selector) const {
    // Follows the same rule as getSelectionList1, with 2 added to the longer list.
    if (selector == 1) return {0};
    return {0, 1, 2};
}

}  // namespace hsaiKestrel
