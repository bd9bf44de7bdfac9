// The value type through which callers outside the attribute framework read
// and write an attribute: enumerations travel as int, other types as they are.
#pragma once

#include <type_traits>

namespace iattr {

template <typename T>
using PublicType = std::conditional_t<std::is_enum_v<T>, int, T>;

}  // namespace iattr
