// A value that the fetch verification computes: a read first has the state
// delegate resolve the fetch parameters, so it returns the value the fetch
// root has just written; writes store without state checks.
#pragma once

#include <cstdint>

#include "midt/DependencyAttribute.h"
#include "vusdo/session/AttributeContext.h"
#include "vusdo/session/AttributeKindTypes.h"

namespace vusdo {

template <typename T>
class FetchVerifyAttribute : public midt::DependencyAttribute<T> {
  public:
    FetchVerifyAttribute(const AttributeContext& context, int32_t identifier,
                         const T& defaultValue);
    ~FetchVerifyAttribute() override = default;
};

#define VU_DECLARE_FETCH_VERIFY_ATTRIBUTE(T) extern template class FetchVerifyAttribute<T>;
VU_FETCH_VERIFY_ATTRIBUTE_TYPES(VU_DECLARE_FETCH_VERIFY_ATTRIBUTE)
#undef VU_DECLARE_FETCH_VERIFY_ATTRIBUTE

}  // namespace vusdo
