/*
 * Turns a failed conversion into a coercion error that carries the refused value and the limits of
 * the target type; the overloads differ only in number type and share one template.
 */
#include "vusdo/builders/CheckedConversion.h"

#include "codes/DeviceStatusCodes.h"
#include "vusdo/builders/CoercionError.h"

namespace vusdo {

namespace {

// The limits have separate types because no 64-bit integer type holds both a minimum of -1 and a
// maximum of 18446744073709551615.
template <typename Value, typename Minimum, typename Maximum>
[[noreturn]] void raiseOutOfType(Value value, Minimum minimum, Maximum maximum) {
    raiseCoercionError(kErrorInvalidValue, VUERR_CONTEXT_CODE(vucodes::kInvalidValue.constant),
                       [&](vuerr::ElaborationList& list) {
                           list.addValueUsage("kUsageTypeInvalidValue", value)
                               .addValueUsage("kUsageTypeMinValue", minimum)
                               .addValueUsage("kUsageTypeMaxValue", maximum);
                       });
}

}  // namespace

void raiseConversionError(int64_t value, int64_t minimum, uint64_t maximum) {
    raiseOutOfType(value, minimum, maximum);
}

void raiseConversionError(uint64_t value, int64_t minimum, uint64_t maximum) {
    raiseOutOfType(value, minimum, maximum);
}

void raiseConversionError(double value, double minimum, double maximum) {
    raiseOutOfType(value, minimum, maximum);
}

}  // namespace vusdo
