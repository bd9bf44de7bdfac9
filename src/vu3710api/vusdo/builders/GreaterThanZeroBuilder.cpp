/*
 * Reads a desired setting, tests it for a positive finite number, and either raises with the value
 * attached or writes it on unchanged.
 */
#include "vusdo/builders/GreaterThanZeroBuilder.h"

#include <cfloat>
#include <cmath>

#include "atat/ranges/DefaultComparison.h"
#include "vusdo/builders/CoercionError.h"

namespace vusdo {

void checkGreaterThanZero(midt::AttributeDesiredReaderAccessor<double>& attribute,
                          midt::CoercedWriterAccessor<double>& output) {
    const double value = attribute.getDesired();
    // The comparison answers "greater" for NaN, so NaN is tested apart.
    const bool positive =
        !std::isnan(value) && atat::DefaultComparison<double>::compare(value, 0.0) > 0;
    // Being above zero is not enough: infinity is refused by the DBL_MAX bound.
    if (!positive || !(std::fabs(value) <= DBL_MAX)) {
        // The raise has to leave the function, as nothing else keeps a refused value from the
        // write below.
        raiseInvalidValue("vusdo/builders/GreaterThanZeroBuilder", 25,
                          [&](vuerr::ElaborationList& list) {
                              list.addAttributeInfo(attribute)
                                  .addUsageDouble("kUsageTypeInvalidValue", value)
                                  .addUsageInt32("kUsageTypeValMustBeGreaterThan", 0);
                          });
    }
    output.set(value);
}

}  // namespace vusdo
