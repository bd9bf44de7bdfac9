/*
 * Instantiates the range that accepts every value, with the default comparison, per listed type.
 */
#include "atat/ranges/ActuallyNullRange.h"

namespace vusdo {

#define VU_DEFINE_ACTUALLY_NULL_RANGE(T) \
    template class ActuallyNullRange<T, atat::DefaultComparison<T>>;
VU_ACTUALLY_NULL_RANGE_TYPES(VU_DEFINE_ACTUALLY_NULL_RANGE)
#undef VU_DEFINE_ACTUALLY_NULL_RANGE

}  // namespace vusdo
