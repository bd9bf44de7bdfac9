// Checks of an enumerated attribute's desired value against a list of
// accepted values, and the mapping of that value to the entry at the same
// position of a second list. Instantiated for the trigger enumerations the
// trigger builders check.
#pragma once

#include <vector>

#include "midt/AttributeDesiredReaderAccessor.h"
#include "vusdo/builders/DataTriggerTimeQualifier.h"
#include "vusdo/session/AttributeEnumerations.h"

namespace vusdo {

// Accepts when the list is empty or holds the desired value; otherwise raises
// 0xBFFA9126 with the attribute's identity, the value and the list.
template <typename E>
void checkValueInList(midt::AttributeDesiredReaderAccessor<E>& attribute,
                      const std::vector<E>& values);

// The entry of `to` at the first position of the desired value in `from`. A
// value missing from `from` raises 0xBFFA9126 as checkValueInList; lists of
// different lengths raise 0xBFFA9178.
template <typename From, typename To>
To mapDesired(midt::AttributeDesiredReaderAccessor<From>& attribute, const std::vector<From>& from,
              const std::vector<To>& to);

extern template void checkValueInList(midt::AttributeDesiredReaderAccessor<TriggerSlope>&,
                                      const std::vector<TriggerSlope>&);
extern template void checkValueInList(midt::AttributeDesiredReaderAccessor<TriggerWindowMode>&,
                                      const std::vector<TriggerWindowMode>&);

#define VU_VALUE_MAPPINGS(X)                     \
    X(GlitchPolarity, TriggerSlope)              \
    X(WidthPolarity, TriggerSlope)               \
    X(RuntPolarity, TriggerSlope)                \
    X(GlitchCondition, DataTriggerTimeQualifier) \
    X(WidthCondition, DataTriggerTimeQualifier)  \
    X(RuntTimeCondition, DataTriggerTimeQualifier)

#define VU_DECLARE_MAP_DESIRED(From, To)                                       \
    extern template To mapDesired(midt::AttributeDesiredReaderAccessor<From>&, \
                                  const std::vector<From>&, const std::vector<To>&);
VU_VALUE_MAPPINGS(VU_DECLARE_MAP_DESIRED)
#undef VU_DECLARE_MAP_DESIRED

}  // namespace vusdo
