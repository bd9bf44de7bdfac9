/*
 * Assembles a constant from a refusing setter, the attribute and its registration, whose lifetimes
 * are nested by member order.
 */
#include "vusdo/session/PlainAttribute.h"

#include "atat/attributes/AttributeStatusCodes.h"

namespace vusdo {

// The attribute takes the setter's address, and the registration comes last, so destruction
// unregisters the attribute before it dies.
template <typename T>
PlainAttribute<T>::PlainAttribute(atat::AttributeRegistry& registry, int32_t identifier,
                                  const T& value)
    : setter_(atat::kErrorAttributeNotSettable),
      attribute_(identifier, nullptr, false, value, nullptr, nullptr, &setter_),
      registration_(registry, attribute_) {}

template <typename T>
PlainAttribute<T>::~PlainAttribute() = default;

#define VU_DEFINE_PLAIN_ATTRIBUTE(T) template class PlainAttribute<T>;
VU_PLAIN_ATTRIBUTE_TYPES(VU_DEFINE_PLAIN_ATTRIBUTE)
#undef VU_DEFINE_PLAIN_ATTRIBUTE

}  // namespace vusdo
