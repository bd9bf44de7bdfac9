/*
 * Binds the dependency attribute to shared objects: one null range per value type, and the getter
 * and setter that the session's policies hold for that type.
 */
#include "vusdo/session/StandardAttribute.h"

#include "atat/ranges/ActuallyNullRange.h"
#include "vusdo/session/SessionAccessPolicies.h"

namespace vusdo {

template <typename T>
StandardAttribute<T>::StandardAttribute(const AttributeContext& context, int32_t identifier,
                                        const T& defaultValue)
    : midt::DependencyAttribute<T>(identifier, context.channel, *context.registry, defaultValue,
                                   &ActuallyNullRange<T>::instance,
                                   &context.policies->template smartGetter<T>(),
                                   &context.policies->template smartSetter<T>()) {}

// The constructor is defined in this source file, so a value type is usable once it is in this
// list; it needs a row in the smart-state policy list too.
#define VU_DEFINE_STANDARD_ATTRIBUTE(T) template class StandardAttribute<T>;
VU_STANDARD_ATTRIBUTE_TYPES(VU_DEFINE_STANDARD_ATTRIBUTE)
#undef VU_DEFINE_STANDARD_ATTRIBUTE

}  // namespace vusdo
