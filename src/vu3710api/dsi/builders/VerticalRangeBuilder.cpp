/*
 * Converts the desired range to the input side of the probe, picks the smallest allowed setting
 * that covers it, and writes both the setting and the coerced range. Where no setting fits, the
 * rest of resolve only decides which error to raise, so neither output is written on failure.
 */
#include "dsi/builders/VerticalRangeBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "atat/ranges/DefaultComparison.h"
#include "codes/DeviceStatusCodes.h"
#include "dsi/builders/BuilderUtils.h"
#include "vusdo/builders/CoercionError.h"

namespace dsi {

namespace {

using Comparison = atat::DefaultComparison<double>;


}  // namespace

VerticalRangeBuilder::VerticalRangeBuilder(
    midt::Dependency& root, midt::CoercedWriterAttributeRecruiterInterface<double>& range,
    midt::CoercedReaderRecruiterInterface<std::vector<double>>& allowedRanges,
    midt::CoercedReaderRecruiterInterface<double>& probeAttenuation,
    midt::CoercedWriterRecruiterInterface<double>& rangeSetting)
    : BuilderBase(root, "VerticalRangeBuilder"),
      range(self, range),
      allowedRanges(self, allowedRanges),
      probeAttenuation(self, probeAttenuation),
      rangeSetting(self, rangeSetting) {}

void VerticalRangeBuilder::resolve() {
    const std::vector<double> allowed = allowedRanges.get();
    const double attenuation = probeAttenuation.get();
    const double desired = range.getDesired();
    const double atInput = desired / attenuation;
    // An empty list allows no range at all.
    const double maximum =
        allowed.empty() ? 0.0 : *std::max_element(allowed.begin(), allowed.end());

    if (!std::isnan(atInput) && Comparison::compare(atInput, 0.0) > 0 &&
        Comparison::compare(atInput, maximum) <= 0) {
        // With 0.2, 1 and 5 allowed and an attenuation of 10, a range of 7 is 0.7 at the input,
        // takes setting 1 and is coerced to 10. The list must be ascending for this search, and
        // the tests above ensure it is not empty.
        const double setting = lowerBound(allowed, atInput);
        rangeSetting.set(setting);
        range.setCoerced(attenuation * setting);
        return;
    }
    // With an empty list the maximum is 0, so a range clearly above zero at the input is refused
    // here as too large.
    if (!std::isnan(atInput) && !std::isnan(maximum) && Comparison::compare(atInput, maximum) > 0) {
        vusdo::raiseCoercionError(vucodes::kVerticalRangeTooLarge,
                                  "dsi/builders/VerticalRangeBuilder", 58,
                                  [&](vuerr::ElaborationList& list) {
                                      list.addAttributeInfo(range)
                                          .addUsageDouble("kUsageTypeInvalidValue", desired)
                                          .addUsageDouble("kUsageTypeMaxValue", maximum);
                                  });
    }
    // The checks run in this order because NaN would pass the two later ones; a negative range
    // passes the first two and is stopped by the third.
    checkFinite(range, kErrorInvalidAttributeValue);
    checkNonZero(range, kErrorInvalidAttributeValue);
    checkNotNegative(range, kErrorInvalidAttributeValue);
    // What passes all three is a positive range that is zero at the input
    // within the tolerance: no setting fits it, so it is refused like zero
    // rather than accepted with nothing committed.
    raiseZeroValue(range.errorInfo(), desired, kErrorInvalidAttributeValue);
}

}  // namespace dsi
