/*
 * Instantiates the fetch-verifying getter for int and long, matching the header's extern
 * declarations.
 */
#include "vusdo/session/FetchGetter.h"

namespace vusdo {

template class FetchGetter<int>;
template class FetchGetter<long>;

}  // namespace vusdo
