/*
 * Instantiates the string members once for the two character types declared extern in the header.
 */
#include "support/vuhtl/StringImpl.h"

namespace vuhtl {

template class BasicString<char>;
template class BasicString<wchar_t>;

}  // namespace vuhtl
