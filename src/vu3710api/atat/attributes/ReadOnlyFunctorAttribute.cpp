/*
 * Instantiates the computed read-only attribute for the four types its header declares extern.
 */
#include "atat/attributes/ReadOnlyFunctorAttribute.h"

namespace atat {

template class ReadOnlyFunctorAttribute<double>;
template class ReadOnlyFunctorAttribute<long>;
template class ReadOnlyFunctorAttribute<bool>;
template class ReadOnlyFunctorAttribute<std::string>;

}  // namespace atat
