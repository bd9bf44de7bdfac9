/*
 * Compiles the attribute template once for each listed value type.
 */
#include "atat/attributes/Attribute.h"

namespace atat {

#define VU_DEFINE_ATTRIBUTE(T) template class Attribute<T>;
VU_ATTRIBUTE_VALUE_TYPES(VU_DEFINE_ATTRIBUTE)
#undef VU_DEFINE_ATTRIBUTE

}  // namespace atat
