/*
 * Ties a dependency-graph attribute to the fetch getter held by the context's policies, which is
 * how a read comes to run the fetch verification.
 */
#include "vusdo/session/FetchVerifyAttribute.h"

#include "vusdo/session/SessionAccessPolicies.h"

namespace vusdo {

// No setter is passed, so writes follow the base class's default.
template <typename T>
FetchVerifyAttribute<T>::FetchVerifyAttribute(const AttributeContext& context, int32_t identifier,
                                              const T& defaultValue)
    : midt::DependencyAttribute<T>(identifier, context.channel, *context.registry, defaultValue,
                                   nullptr, &context.policies->template fetchGetter<T>()) {}

#define VU_DEFINE_FETCH_VERIFY_ATTRIBUTE(T) template class FetchVerifyAttribute<T>;
VU_FETCH_VERIFY_ATTRIBUTE_TYPES(VU_DEFINE_FETCH_VERIFY_ATTRIBUTE)
#undef VU_DEFINE_FETCH_VERIFY_ATTRIBUTE

}  // namespace vusdo
