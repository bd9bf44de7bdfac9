// The shared null getters and setters, one of each per value type.
#include "atat/attributes/NullGetter.h"
#include "atat/attributes/NullSetter.h"

namespace atat {

#define VU_DEFINE_NULL_POLICIES(T) \
    template class NullGetter<T>;  \
    template class NullSetter<T>;
VU_ATTRIBUTE_VALUE_TYPES(VU_DEFINE_NULL_POLICIES)
#undef VU_DEFINE_NULL_POLICIES

}  // namespace atat
