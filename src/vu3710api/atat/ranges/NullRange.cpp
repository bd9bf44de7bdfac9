/*
 * Supplies the double coercion of the null range, which can refuse a value, and instantiates the
 * range for every value type.
 */
#include "atat/ranges/NullRange.h"

#include <cmath>

#include "codes/DeviceStatusCodes.h"
#include "support/status/Exception.h"

namespace atat {

template <>
double NullRange<double, DefaultComparison<double>>::coerce(const double& value) {
    // Infinities pass unchanged; only NaN goes on to the throw.
    if (!std::isnan(value)) return value;
    vuerr::throwError(code_,
                      vuerr::ErrorContext{"atat/ranges/NullRange", __LINE__,
                                          vuerr::libraryComponentName(),
                                          vucodes::kConfiguredCodeConstant},
                      [value](vuxlator::json1::OrderedDataWriter& writer) {
                          writer.addUsageDouble("kUsageTypeInvalidInput", value)
                              .addComment("The input value is not a number.");
                      });
}

// For double this generates the remaining members, while coerce stays the specialization above.
#define VU_DEFINE_NULL_RANGE(T) template class NullRange<T, DefaultComparison<T>>;
VU_ATTRIBUTE_VALUE_TYPES(VU_DEFINE_NULL_RANGE)
#undef VU_DEFINE_NULL_RANGE

}  // namespace atat
