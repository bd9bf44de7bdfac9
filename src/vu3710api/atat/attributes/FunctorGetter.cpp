/*
 * Instantiates the computed getter once per listed type, matching the header's extern
 * declarations.
 */
#include "atat/attributes/FunctorGetter.h"

namespace atat {

#define VU_DEFINE_FUNCTOR_GETTER(T) template class FunctorGetter<T, boost::function<T()>>;
VU_FUNCTOR_GETTER_TYPES(VU_DEFINE_FUNCTOR_GETTER)
#undef VU_DEFINE_FUNCTOR_GETTER

}  // namespace atat
