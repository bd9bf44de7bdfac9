// The settable session attribute: a read in state 1 verifies the session
// first, a write is refused while an acquisition runs and the hardware is not
// done, and an accepted write or reset returns the session to state 1. Every
// value is accepted as it is (NaN too); the verify builders judge it later.
#pragma once

#include <cstdint>

#include "midt/DependencyAttribute.h"
#include "vusdo/session/AttributeContext.h"
#include "vusdo/session/AttributeKindTypes.h"

namespace vusdo {

template <typename T>
class StandardAttribute : public midt::DependencyAttribute<T> {
  public:
    // Registers under (identifier, context channel); a duplicate fails with
    // the registry's add status and nothing of the attribute remains.
    StandardAttribute(const AttributeContext& context, int32_t identifier, const T& defaultValue);
    ~StandardAttribute() override = default;
};

#define VU_DECLARE_STANDARD_ATTRIBUTE(T) extern template class StandardAttribute<T>;
VU_STANDARD_ATTRIBUTE_TYPES(VU_DECLARE_STANDARD_ATTRIBUTE)
#undef VU_DECLARE_STANDARD_ATTRIBUTE

}  // namespace vusdo
