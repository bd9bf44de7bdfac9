/*
 * Instantiates the vector once for the element types declared extern in the header.
 */
#include "support/vuhtl/Vector.h"

namespace vuhtl {

template class Vector<void*>;
template class Vector<char>;
template class Vector<uint32_t>;

}  // namespace vuhtl
