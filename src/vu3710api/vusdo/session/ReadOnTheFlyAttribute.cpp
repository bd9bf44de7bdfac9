/*
 * Joins a getter supplied by the caller with the session's shared state-checking setter, so reads
 * bypass the shared getter while writes still pass the session's state check.
 */
#include "vusdo/session/ReadOnTheFlyAttribute.h"

#include "vusdo/session/SessionAccessPolicies.h"

namespace vusdo {

template <typename T>
ReadOnTheFlyAttribute<T>::ReadOnTheFlyAttribute(const AttributeContext& context, int32_t identifier,
                                                const T& defaultValue, atat::Getter<T>& getter)
    : midt::DependencyAttribute<T>(identifier, context.channel, *context.registry, defaultValue,
                                   nullptr, &getter, &context.policies->template smartSetter<T>()) {
}

// Matches the extern declaration in the header; another value type needs a line in both places.
template class ReadOnTheFlyAttribute<double>;

}  // namespace vusdo
