/*
 * Reads an attribute's desired value, tests it against two bounds and returns it or raises the
 * range error. The public checks differ in the accessor they take and in where the bounds come
 * from, and they all end in checkDesired.
 */
#include "vusdo/builders/utilities.h"

#include <cfloat>
#include <cmath>

#include "atat/ranges/DefaultComparison.h"
#include "vusdo/builders/CoercionError.h"

namespace vusdo {

namespace {

using Comparison = atat::DefaultComparison<double>;

bool isWithin(double value, double minimum, double maximum) {
    if (Comparison::compare(value, minimum) < 0) return false;
    // A NaN maximum skips this test. An infinite value is still refused by the last line, even
    // without an upper limit.
    if (!std::isnan(value) && !std::isnan(maximum) && Comparison::compare(value, maximum) > 0) {
        return false;
    }
    // Catches NaN and the infinities.
    return std::fabs(value) <= DBL_MAX;
}

// A template because the reader and writer accessors are separate types that both offer getDesired
// and errorInfo.
template <typename Accessor>
double checkDesired(Accessor& accessor, double minimum, double maximum) {
    const double value = accessor.getDesired();
    if (!isWithin(value, minimum, maximum)) {
        raiseRangeError(accessor.errorInfo(), value, minimum, maximum);
    }
    // Returned as read, not clamped: a value accepted through the tolerance can lie slightly
    // outside the bounds.
    return value;
}

}  // namespace

void raiseRangeError(const iattr::AttributeInfoBaseInterface& attribute, double value,
                     double minimum, double maximum) {
    raiseInvalidValue("vusdo/builders/utilities", 28, [&](vuerr::ElaborationList& list) {
        list.addAttributeInfo(attribute)
            .addUsageDouble("kUsageTypeInvalidValue", value)
            .addUsageDouble("kUsageTypeMinValue", minimum)
            .addUsageDouble("kUsageTypeMaxValue", maximum);
    });
}

double checkRange(midt::AttributeDesiredReaderAccessor<double>& accessor, double minimum,
                  double maximum) {
    return checkDesired(accessor, minimum, maximum);
}

double checkRange(midt::AttributeCoercedWriterAccessor<double>& accessor, double minimum,
                  double maximum) {
    return checkDesired(accessor, minimum, maximum);
}

double checkRangeInInterval(midt::AttributeDesiredReaderAccessor<double>& accessor,
                            midt::CoercedReaderAccessor<Interval>& range) {
    // Read once, so both bounds come from the same interval.
    const Interval interval = range.get();
    return checkDesired(accessor, interval.minimum, interval.maximum);
}

double intToDouble(int value) {
    return static_cast<double>(value);
}

}  // namespace vusdo
