/*
 * Pairs the shared state-checking getter with the shared refusing setter, both looked up by value
 * type in the session's policies.
 */
#include "vusdo/session/ReadOnlyAttribute.h"

#include "vusdo/session/SessionAccessPolicies.h"

namespace vusdo {

template <typename T>
ReadOnlyAttribute<T>::ReadOnlyAttribute(const AttributeContext& context, int32_t identifier,
                                        const T& defaultValue)
    : midt::DependencyAttribute<T>(identifier, context.channel, *context.registry, defaultValue,
                                   nullptr, &context.policies->template smartGetter<T>(),
                                   &context.policies->template notSettable<T>()) {}

// A type added to this list must also stand in the smart-state and the not-settable policy lists,
// because the constructor looks up one policy in each.
#define VU_DEFINE_READ_ONLY_ATTRIBUTE(T) template class ReadOnlyAttribute<T>;
VU_READ_ONLY_ATTRIBUTE_TYPES(VU_DEFINE_READ_ONLY_ATTRIBUTE)
#undef VU_DEFINE_READ_ONLY_ATTRIBUTE

}  // namespace vusdo
