/*
 * Holds the checks that builders run on a desired double before they use it, and the search that
 * rounds a value up to an allowed setting. A check returns silently when the value passes and
 * otherwise raises the caller's code with the attribute and the offending value. Each looks at one
 * condition only, so callers combine them.
 */
#include "dsi/builders/BuilderUtils.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "atat/ranges/DefaultComparison.h"
#include "vusdo/builders/CoercionError.h"

namespace dsi {

namespace {

// The checks raise the caller's code, so their error constant is "error".
vuerr::ErrorContext checkContext(uint32_t line) {
    return vusdo::coercionContext("dsi/builders/BuilderUtils", line, "error");
}

const iattr::AttributeInfoBaseInterface& infoOf(const auto& accessor) {
    return static_cast<const iattr::AttributeInfoBaseInterface&>(accessor.errorInfo());
}

}  // namespace

template <typename Accessor>
void checkFinite(Accessor& accessor, int32_t code) {
    const double value = accessor.getDesired();
    // Written as a positive test so that NaN, for which the comparison is false, falls through to
    // the error along with the infinities.
    if (std::fabs(value) <= DBL_MAX) return;
    vusdo::raiseCoercionError(code, checkContext(35), [&](vuerr::ElaborationList& list) {
        list.addAttributeInfo(infoOf(accessor)).addUsageDouble("kUsageTypeInvalidValue", value);
    });
}

// The template's body is visible only here, so another accessor type needs its own instantiation
// or it will not link.
template void checkFinite(midt::AttributeCoercedWriterAccessor<double>&, int32_t);
template void checkFinite(midt::AttributeDesiredReaderAccessor<double>&, int32_t);

void raiseZeroValue(const iattr::AttributeInfoBaseInterface& attribute, double value,
                    int32_t code) {
    vusdo::raiseCoercionError(code, checkContext(23), [&](vuerr::ElaborationList& list) {
        list.addAttributeInfo(attribute).addUsageDouble("kUsageTypeInvalidValue", value);
    });
}

void checkNonZero(midt::AttributeCoercedWriterAccessor<double>& accessor, int32_t code) {
    const double value = accessor.getDesired();
    // This also catches -0.0, which compares equal to 0.0.
    if (value == 0.0) raiseZeroValue(infoOf(accessor), value, code);
}

void checkNotNegative(midt::AttributeCoercedWriterAccessor<double>& accessor, int32_t code) {
    const double value = accessor.getDesired();
    if (!(value < 0.0)) return;
    vusdo::raiseCoercionError(code, checkContext(48), [&](vuerr::ElaborationList& list) {
        list.addAttributeInfo(infoOf(accessor))
            .addUsageDouble("kUsageTypeInvalidValue", value)
            .addUsageInt32("kUsageTypeMinValue", 0);
    });
}

// The binary search relies on ascending order. In {1, 2, 5}, 3 gives 5 and 7 gives 5.
double lowerBound(const std::vector<double>& ascending, double x) {
    const auto found = std::partition_point(ascending.begin(), ascending.end(), [x](double e) {
        return atat::DefaultComparison<double>::compare(e, x) < 0;
    });
    return found != ascending.end() ? *found : ascending.back();
}

}  // namespace dsi
