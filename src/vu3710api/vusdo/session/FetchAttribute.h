// A fetch setting: no state checks at all. A read returns the stored value
// and a write stores it; the session never leaves its state for it, since
// these settings only shape the next fetch.
#pragma once

#include <cstdint>

#include "midt/DependencyAttribute.h"
#include "vusdo/session/AttributeContext.h"
#include "vusdo/session/AttributeKindTypes.h"

namespace vusdo {

template <typename T>
class FetchAttribute : public midt::DependencyAttribute<T> {
  public:
    FetchAttribute(const AttributeContext& context, int32_t identifier, const T& defaultValue);
    ~FetchAttribute() override = default;
};

#define VU_DECLARE_FETCH_ATTRIBUTE(T) extern template class FetchAttribute<T>;
VU_FETCH_ATTRIBUTE_TYPES(VU_DECLARE_FETCH_ATTRIBUTE)
#undef VU_DECLARE_FETCH_ATTRIBUTE

}  // namespace vusdo
