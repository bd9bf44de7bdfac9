/*
 * Hands the context's channel and registry to the base class, leaving the context's policies
 * unused.
 */
#include "vusdo/session/FetchAttribute.h"

namespace vusdo {

template <typename T>
FetchAttribute<T>::FetchAttribute(const AttributeContext& context, int32_t identifier,
                                  const T& defaultValue)
    : midt::DependencyAttribute<T>(identifier, context.channel, *context.registry, defaultValue) {}

// The constructor body is visible only here, so an unlisted type fails to link.
#define VU_DEFINE_FETCH_ATTRIBUTE(T) template class FetchAttribute<T>;
VU_FETCH_ATTRIBUTE_TYPES(VU_DEFINE_FETCH_ATTRIBUTE)
#undef VU_DEFINE_FETCH_ATTRIBUTE

}  // namespace vusdo
