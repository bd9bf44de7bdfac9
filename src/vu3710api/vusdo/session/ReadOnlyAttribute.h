// The read-only session attribute: reads as a standard attribute (verifying
// the session in state 1 first); every write fails with 0xBFFA000D naming the
// attribute, while a reset restores the default. The graph writes its value.
#pragma once

#include <cstdint>

#include "midt/DependencyAttribute.h"
#include "vusdo/session/AttributeContext.h"
#include "vusdo/session/AttributeKindTypes.h"

namespace vusdo {

template <typename T>
class ReadOnlyAttribute : public midt::DependencyAttribute<T> {
  public:
    ReadOnlyAttribute(const AttributeContext& context, int32_t identifier, const T& defaultValue);
    ~ReadOnlyAttribute() override = default;
};

#define VU_DECLARE_READ_ONLY_ATTRIBUTE(T) extern template class ReadOnlyAttribute<T>;
VU_READ_ONLY_ATTRIBUTE_TYPES(VU_DECLARE_READ_ONLY_ATTRIBUTE)
#undef VU_DECLARE_READ_ONLY_ATTRIBUTE

}  // namespace vusdo
