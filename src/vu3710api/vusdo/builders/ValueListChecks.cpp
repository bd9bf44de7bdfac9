/*
 * Holds the bodies of the list check and the positional mapping, which share one error for a value
 * that is not in its list. The templates are defined here and not in the header, so they exist
 * just for the types instantiated at the end. Using them with another enumeration compiles but
 * does not link until an instantiation is added.
 */
#include "vusdo/builders/ValueListChecks.h"

#include <algorithm>
#include <cstdint>

#include "codes/DeviceStatusCodes.h"
#include "vusdo/builders/CoercionCodes.h"
#include "vusdo/builders/CoercionError.h"

namespace vusdo {

namespace {

constexpr const char* kSource = "vusdo/builders/utilities";

// 0xBFFA9126 at line: the attribute's identity, the value and the accepted
// values, both as enumerations named by the attribute.
template <typename E>
[[noreturn]] void raiseNotInList(uint32_t line, midt::AttributeDesiredReaderAccessor<E>& attribute,
                                 E value, const std::vector<E>& values) {
    raiseCoercionError(
        vucodes::kInvalidAttributeValue, kSource, line,
        [&](vuerr::ElaborationList& list) {
            const auto enumId = static_cast<uint32_t>(attribute.errorInfo().getId());
            list.addAttributeInfo(attribute)
                .addValueUsage("kUsageTypeInvalidValue", value, enumId)
                .addValueListUsage("kUsageTypeValidValues", values, enumId);
        });
}

}  // namespace

template <typename E>
void checkValueInList(midt::AttributeDesiredReaderAccessor<E>& attribute,
                      const std::vector<E>& values) {
    // An empty list means no restriction, and the attribute is not even read. mapDesired differs:
    // with two empty lists it rejects every value.
    if (values.empty()) return;
    const E value = attribute.getDesired();
    if (std::find(values.begin(), values.end(), value) != values.end()) return;
    raiseNotInList(55, attribute, value, values);
}

template <typename From, typename To>
To mapDesired(midt::AttributeDesiredReaderAccessor<From>& attribute, const std::vector<From>& from,
              const std::vector<To>& to) {
    // Checked before the value is read, so mismatched lists fail for every value and not just for
    // those past the shorter end. It also keeps the index below within `to`.
    if (from.size() != to.size()) {
        raiseCoercionError(vucodes::kSoftwareFault, kSource, 75,
                           [](vuerr::ElaborationList& list) {
                               list.addComment("Vector sizes do not match in mapDesired");
                           });
    }
    const From value = attribute.getDesired();
    const auto found = std::find(from.begin(), from.end(), value);
    // raiseNotInList does not return, so found is a real position from here on.
    if (found == from.end()) raiseNotInList(95, attribute, value, from);
    // With the glitch lists of TriggerSlopeBuilder, Either is found at index 2 and returns the
    // third slope, also Either.
    return to[static_cast<size_t>(found - from.begin())];
}

template void checkValueInList(midt::AttributeDesiredReaderAccessor<TriggerSlope>&,
                               const std::vector<TriggerSlope>&);
template void checkValueInList(midt::AttributeDesiredReaderAccessor<TriggerWindowMode>&,
                               const std::vector<TriggerWindowMode>&);

#define VU_DEFINE_MAP_DESIRED(From, To)                                                           \
    template To mapDesired(midt::AttributeDesiredReaderAccessor<From>&, const std::vector<From>&, \
                           const std::vector<To>&);
// Expands the same pair list as the header's extern declarations, so a pair added to
// VU_VALUE_MAPPINGS gets both its declaration and its definition.
VU_VALUE_MAPPINGS(VU_DEFINE_MAP_DESIRED)
#undef VU_DEFINE_MAP_DESIRED

}  // namespace vusdo
