/*
 * Resolves the desired maximum input frequency to one offered bandwidth and writes it back as the
 * coerced value of the same attribute. The two special requests are tested first, then the
 * positive range, and what is left raises an error with nothing coerced. The comparisons go
 * through the tolerant comparison, so a value a rounding error away from a limit counts as equal
 * to it.
 */
#include "dsi/builders/BandwidthBuilder.h"

#include <algorithm>
#include <cmath>

#include "atat/ranges/DefaultComparison.h"
#include "codes/DeviceStatusCodes.h"
#include "dsi/builders/BuilderUtils.h"
#include "vusdo/builders/CoercionError.h"

namespace dsi {

namespace {

using Comparison = atat::DefaultComparison<double>;

}  // namespace

BandwidthBuilder::BandwidthBuilder(
    midt::Dependency& root,
    midt::CoercedWriterAttributeRecruiterInterface<double>& maxInputFrequency,
    midt::CoercedReaderRecruiterInterface<std::vector<double>>& allowedBandwidths,
    midt::CoercedReaderRecruiterInterface<double>& defaultBandwidth)
    : BuilderBase(root, "BandwidthBuilder"),
      maxInputFrequency(self, maxInputFrequency),
      allowedBandwidths(self, allowedBandwidths),
      defaultBandwidth(self, defaultBandwidth) {}

void BandwidthBuilder::resolve() {
    const std::vector<double> allowed = allowedBandwidths.get();
    const double desired = maxInputFrequency.getDesired();
    // An empty list offers no bandwidth beyond the default.
    const double maximum =
        allowed.empty() ? 0.0 : *std::max_element(allowed.begin(), allowed.end());

    if (Comparison::compare(desired, 0.0) == 0) {
        maxInputFrequency.setCoerced(defaultBandwidth.get());
    } else if (Comparison::compare(desired, -1.0) == 0) {
        maxInputFrequency.setCoerced(maximum);
    } else if (!std::isnan(desired) && Comparison::compare(desired, 0.0) > 0 &&
               Comparison::compare(desired, maximum) <= 0) {
        // With 20e6 and 200e6 allowed, 50e6 becomes 200e6. An empty list cannot get here: its
        // maximum is 0, and no value is both above and not above 0, so lowerBound has an element
        // to return.
        maxInputFrequency.setCoerced(lowerBound(allowed, desired));
    } else {
        // Reached, for example, by -2 or by a value above the maximum.
        vusdo::raiseCoercionError(vucodes::kInvalidAttributeValue, "dsi/builders/BandwidthBuilder",
                                  61,
                                  [&](vuerr::ElaborationList& list) {
                                      list.addAttributeInfo(maxInputFrequency)
                                          .addUsageDouble("kUsageTypeInvalidValue", desired)
                                          .addUsageDouble("kUsageTypeMinValue", 0.0)
                                          .addUsageDouble("kUsageTypeMaxValue", maximum);
                                  });
    }
}

}  // namespace dsi
