// Checks shared by the vertical builders: the desired value of a real
// attribute must be finite, not zero and not negative; each failure raises
// the code the caller passes. Also the tolerant lower bound in a list of
// allowed settings.
#pragma once

#include <cstdint>
#include <vector>

#include "codes/DeviceStatusCodes.h"
#include "iattr/AttributeInfoBaseInterface.h"
#include "midt/AttributeCoercedWriterAccessor.h"
#include "midt/AttributeDesiredReaderAccessor.h"

namespace dsi {

// The code the vertical builders pass to these checks (from the table of codes).
inline constexpr int32_t kErrorInvalidAttributeValue = vucodes::kInvalidAttributeValue.code;

// Fails for NaN and the infinities. Defined for the desired reader and the
// coerced writer of a double attribute.
template <typename Accessor>
void checkFinite(Accessor& accessor, int32_t code);
// Fails when the desired value is exactly 0.0.
void checkNonZero(midt::AttributeCoercedWriterAccessor<double>& accessor, int32_t code);
// Fails when the desired value is below 0 (NaN passes).
void checkNotNegative(midt::AttributeCoercedWriterAccessor<double>& accessor, int32_t code);

// The error of checkNonZero, for a value that is zero within the tolerance.
[[noreturn]] void raiseZeroValue(const iattr::AttributeInfoBaseInterface& attribute, double value,
                                 int32_t code);

// The first element of an ascending list that is not below x within the
// relative tolerance 1e-12; the last element when every element is below x.
// The list must not be empty.
double lowerBound(const std::vector<double>& ascending, double x);

}  // namespace dsi
