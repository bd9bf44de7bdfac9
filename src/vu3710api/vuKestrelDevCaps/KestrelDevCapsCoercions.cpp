// The coercions of requested values onto the device's discrete settings and
// the guards of the offset and phase-DAC paths.
#include <cmath>
#include <string>

#include "codes/DeviceStatusCodes.h"
#include "vuKestrelDevCaps/CapabilityError.h"
#include "vuKestrelDevCaps/CapabilityLookups.h"
#include "vuKestrelDevCaps/KestrelDevCaps.h"
#include "vuKestrelUtilities/UmbraUtilities.h"

namespace hsaiKestrel {

namespace {

constexpr const char* kSource = "vuKestrelDevCaps/KestrelDevCaps";

// The setting of the first table entry whose value is above the request or
// close to it: a request at or below the first value gives the first entry;
// walking on, an entry close to the request, or a next entry above it, is
// taken. Null when the request lies beyond every entry (or is NaN);
// onPassed(entry) runs for every entry walked past.
template <typename OnPassed>
const std::pair<const int32_t, double>* coerceToTable(const std::map<int32_t, double>& table,
                                                      double request, bool firstInclusive,
                                                      bool nextInclusive, OnPassed onPassed) {
    auto entry = table.begin();
    if (entry == table.end()) return nullptr;
    if (firstInclusive ? request <= entry->second : entry->second > request) return &*entry;
    while (true) {
        if (approximatelyEqual(entry->second, request)) return &*entry;
        onPassed(*entry);
        const auto next = std::next(entry);
        if (next == table.end()) return nullptr;
        if (nextInclusive ? request <= next->second : next->second > request) return &*next;
        entry = next;
    }
}

}  // namespace

int32_t KestrelDevCaps::getVerticalRangeSetting(double range) const {
    const auto* entry = coerceToTable(rangeVolts, range, true, true, [](const auto&) {});
    if (entry != nullptr) return entry->first;
    const double largest = rangeVolts.empty() ? 0.0 : rangeVolts.rbegin()->second;
    raiseCapabilityError(
        vucodes::kInvalidVerticalRange, {kSource, __LINE__}, [&](CapabilityMessage& message) {
            message.text("Vertical Range must be between 0V and ").number(largest).text(" V.");
        });
}

int32_t KestrelDevCaps::getBandwidthSetting(int32_t impedance, double bandwidth) const {
    const std::map<int32_t, double> bandwidths = bandwidthsOf(impedance);
    std::string passed;
    const auto* entry =
        coerceToTable(bandwidths, bandwidth, false, false, [&passed](const auto& walked) {
            passed += UmbraUtilities::bandwidthSettingToText(walked.first);
            passed += ", ";
        });
    if (entry != nullptr) return entry->first;
    raiseCapabilityError(
        vucodes::kInvalidBandwidthType, {kSource, __LINE__},
        [&](CapabilityMessage& message) { message.text("Valid Bandwidthds: ").text(passed); });
}

int32_t KestrelDevCaps::isOffsetBeyondRangeLimit(int32_t rangeSetting, double offset) const {
    const double limit = lookupOrThrow(primaryPathOffsetLimit, rangeSetting);
    const double magnitude = std::fabs(offset);
    if (limit >= magnitude || approximatelyEqual(magnitude, limit)) return 0;
    return 1;
}

void KestrelDevCaps::checkPhaseDacUsable(int32_t sampleClockState, int32_t referenceSourceState,
                                         bool phaseDacEnabled) const {
    if (sampleClockState != 0 && referenceSourceState != 1 && phaseDacEnabled) return;
    raiseCapabilityError(vucodes::kInvalidClockConfigForPhaseDac, {kSource, __LINE__},
                         "Must be configured for onboard sample clock with external or PXI "
                         "reference clock in order to use phase DAC");
}

}  // namespace hsaiKestrel
